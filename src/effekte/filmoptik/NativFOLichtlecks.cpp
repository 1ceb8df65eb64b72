/*
 * Computes four drifting light leaks on the CPU and draws them in one pass. Each leak's position,
 * size and brightness come from smooth noise that depends only on the seed, a channel number and
 * the time, so the same seed and time give the same leaks whatever the frame rate. The frame
 * counter is advanced but does not enter the picture.
 */
#include "NativFOLichtlecks.h"

#include <algorithm>
#include <cmath>

#include "NativFOZufall.h"
#include "filmoptik_shader.h"

namespace {

constexpr uint64_t kLeckSaat = 0xD1B54A32D192ED03ull;
// "Langsam", "Zügig", "Schnell", "Bass".
constexpr double kTempo[4] = {0.07, 0.16, 0.38, 0.16};
// "Mittel", "Leicht", "Stark".
constexpr float kNativFOLichtlecksStaerke[3] = {1.0f, 0.55f, 1.7f};

}  // namespace

const Shadertext& NativFOLichtlecks::shader() const {
    static const Shadertext t{&shader::filmoptik::fo_lecks};
    return t;
}

EffektOptionen NativFOLichtlecks::optionen() const {
    return {{"farbe", {"Warm", "Rot", "Regenbogen"}},
            {"stärke", {"Mittel", "Leicht", "Stark"}},
            {"tempo", {"Langsam", "Zügig", "Schnell", "Bass"}}};
}

// Random values sit at whole numbers and are blended by a cosine in between. For x = 2.25, e = (1
// - cos 45°) / 2 = 0.146, so the result is 0.854 * w(2) + 0.146 * w(3). Both sides meet at w(3)
// when x reaches 3, so there is no jump.
double NativFOLichtlecks::rauschen(uint32_t saat, int64_t k, double x) {
    const auto w = [&](int64_t j) {
        // Channel and position are mixed into one number; unsigned arithmetic wraps, so a negative
        // `j` is well defined.
        const uint64_t mix = (static_cast<uint64_t>(k) * 16777619ull) ^ static_cast<uint64_t>(j);
        NativFOZufall z{NativFOZufall::saatZustand(saat, kLeckSaat) ^ (mix * 0x9E3779B97F4A7C15ull)};
        return 2.0 * z.gleich() - 1.0;
    };
    const double boden = std::floor(x);
    // The range is limited before the cast, which would be undefined for a non-finite or huge
    // value.
    const int64_t j = std::isfinite(boden) ? static_cast<int64_t>(std::clamp(boden, -9.0e18, 9.0e18)) : 0;
    const double e = (1.0 - std::cos(M_PI * (x - static_cast<double>(j)))) / 2.0;
    return w(j) * (1.0 - e) + w(j + 1) * e;
}

// `farbe` goes to the shader as a number, while `staerke` and `tempo` index tables unchecked and
// must be valid positions.
std::vector<Vier> NativFOLichtlecks::parameter(uint32_t saat, double zeit, float bass, int farbe, int staerke,
                                               int tempo) {
    const bool nachBass = tempo == 3;
    const double tau = zeit * kTempo[tempo];
    // A lamp value outside 0...1 (or none) must not turn the leaks negative.
    const float b = std::isnan(bass) ? 0.0f : std::clamp(bass, 0.0f, 1.0f);
    // On "Bass" the brightness factor runs from 0.35 in silence to 1.75 at full bass; the other
    // tempos keep it at 1.
    const double W = nachBass ? b * 1.4 + 0.35 : 1.0;
    // Nine records: one for the whole picture, then four with position, size and brightness, then
    // four with shape and direction.
    std::vector<Vier> p(9, Vier{});
    p[0] = {4.0f, kNativFOLichtlecksStaerke[staerke], static_cast<float>(farbe), static_cast<float>(saat)};
    for (int i = 0; i < 4; ++i) {
        // Channels start at 1, 17, 33 and 49 and each leak uses four, so no two leaks share a
        // noise curve.
        const int64_t k0 = 16 * i + 1;
        NativFOZufall z{static_cast<uint64_t>(16 * i + 492) * 0x9E3779B97F4A7C15ull ^
                        NativFOZufall::saatZustand(saat, kLeckSaat)};
        // Drawn from the seed alone, so angle and stretch stay fixed over time. The order of the
        // two draws matters: swapping them changes the look of every seed.
        const double phi = 6.283 * z.gleich();
        const double v = z.gleich();
        const double theta = 1.4 * rauschen(saat, k0, 3.7 * i + tau) + phi;
        const double r = 0.55 + 0.12 * rauschen(saat, k0 + 1, 1.3 * tau);
        const double R = 0.28 + 0.14 * rauschen(saat, k0 + 2, 0.8 * tau);
        const double hell = rauschen(saat, k0 + 3, i + 1.7 * tau);
        // Negative noise is cut to 0, because a fractional power of a negative number is NaN. The
        // added base keeps leak 0 glowing at 0.45 and the others at 0.08 while their noise is
        // below zero.
        const double helligkeit = (1.5 * std::pow(std::max(hell, 0.0), 1.3) + (i == 0 ? 0.45 : 0.08)) * W;
        p[1 + i] = {static_cast<float>(0.5 + 1.05 * r * std::cos(theta)), static_cast<float>(0.5 + r * std::sin(theta)),
                    static_cast<float>(R), static_cast<float>(helligkeit)};
        // A quarter turn from `theta` sets the leak across the line from the picture centre.
        p[5 + i] = {static_cast<float>(1.6 + 0.8 * v), static_cast<float>(theta + M_PI / 2.0),
                    static_cast<float>(10.0 * tau), 0.0f};
    }
    return p;
}

void NativFOLichtlecks::rendern(EffektSchritt& s) {
    const auto p = parameter(saat_, s.u.zeit, s.u.bass, stufe("farbe"), stufe("stärke"), stufe("tempo"));
    foZeichnen(s, par_, "fo_lecks", nullptr, {&s.eingang}, p);
    ++tick_;
}
