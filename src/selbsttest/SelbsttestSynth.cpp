// The synthetic drum loop most audio scenarios record.

#include <cmath>
#include <numbers>

#include "Selbsttest.h"
#include "Zahlen.h"

namespace Selbsttest {

namespace {

// 32-bit linear congruential noise with wrap-around, in [-1, 1).
class Rauschen {
public:
    // Steps the state first, then reads its 32 bits as a signed number and divides by 2^31. The
    // state is unsigned, so the overflow is well defined.
    float naechstes() {
        zustand_ = zustand_ * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<double>(static_cast<int32_t>(zustand_)) / 2147483648.0);
    }

private:
    // A fixed start makes each generator yield the same sequence, so equal arguments give equal
    // loops.
    uint32_t zustand_ = 12345u;
};

}  // namespace

std::vector<float> synthSchlagzeug(double bpm, int64_t takte, double sr, double versatz) {
    const double b = 60.0 / bpm;
    // Four beats per bar: 2 bars at 120 BPM and 48000 Hz make 8 * 0.5 * 48000 = 192000 samples.
    const auto n = Zahl::gerundetSicher(static_cast<double>(takte) * 4.0 * b * sr);
    // A tempo, rate or bar count that makes no loop gives none.
    if (!n || *n <= 0 || takte <= 0 || !std::isfinite(versatz) || !(sr > 0.0)) return {};
    std::vector<float> w(static_cast<size_t>(*n), 0.0f);

    const int64_t h = Zahl::abgeschnitten(0.03 * sr);
    const int64_t s = Zahl::abgeschnitten(0.15 * sr);
    const int64_t k = Zahl::abgeschnitten(0.25 * sr);
    Rauschen rauschen;
    // Adds rather than overwrites, since hits overlap. The index wraps, so a hit running past the
    // end continues at the start and the loop closes without a cut.
    auto add = [&](int64_t t, int64_t j, float x) { w[static_cast<size_t>(Zahl::modulo(t + j, *n))] += x; };

    // Eight steps per bar, one each half beat, and every step gets a short noise burst.
    for (int64_t i = 0; i < takte * 8; ++i) {
        const auto start = Zahl::gerundetSicher((static_cast<double>(i) * b * 0.5 + versatz) * sr);
        if (!start) continue;
        const int64_t t = *start;
        for (int64_t j = 0; j < h; ++j) {
            const float huelle = static_cast<float>(std::exp(-static_cast<double>(j) / (0.004 * sr)));
            add(t, j, rauschen.naechstes() * 0.22f * huelle);
        }
        // Steps 0 and 4 of a bar, beats 1 and 3, add a decaying 55 Hz sine; steps 2 and 6, beats 2
        // and 4, add longer noise. Odd steps keep the burst alone.
        if (i % 4 == 0) {
            for (int64_t j = 0; j < k; ++j) {
                const double welle = std::sin(2.0 * std::numbers::pi * 55.0 * static_cast<double>(j) / sr);
                const double huelle = std::exp(-static_cast<double>(j) / (0.08 * sr));
                add(t, j, 0.9f * static_cast<float>(welle * huelle));
            }
        } else if (i % 4 == 2) {
            for (int64_t j = 0; j < s; ++j) {
                const float huelle = static_cast<float>(std::exp(-static_cast<double>(j) / (0.035 * sr)));
                // Draws from the same generator as the short bursts, so changing the order or
                // length of the hits changes all later noise.
                add(t, j, rauschen.naechstes() * 0.6f * huelle);
            }
        }
    }
    return w;
}

}  // namespace Selbsttest
