// The demo loops of the self-test mode (VINDORA_DEMO): drums, bass, melody
// and wind on turntables 1 to 4, playing at 120 BPM.

#include <QRandomGenerator>

#include <cmath>
#include <numbers>

#include "AppModell.h"
#include "Zahlen.h"

namespace {

constexpr double kZweiPi = 2.0 * std::numbers::pi;
constexpr double kBass[4] = {55.0, 55.0, 82.4, 73.4};
constexpr double kMelodie[8] = {440.0, 523.3, 659.3, 587.3, 523.3, 440.0, 392.0, 440.0};

// Uniform in [-1, 1), unseeded: every launch differs.
float zufall() { return static_cast<float>(QRandomGenerator::system()->generateDouble() * 2.0 - 1.0); }

float f(double x) { return static_cast<float>(x); }

}  // namespace

// Each loop is filled sample by sample at the engine's rate, so its tempo and pitch hold whatever
// that rate is. The lengths are whole bars (drums and bass one, melody two, wind four), so the
// four stay in step as they repeat.
void AppModell::demoLaden() {
    const double sr = tonmaschine_->abtastrate();
    // One bar at 120 BPM.
    const int64_t n = Zahl::abgeschnitten(2.0 * sr);
    // At 48000 Hz, n is 96000, a beat q is 24000 samples and an eighth e is 12000.
    const int64_t q = n / 4;
    const int64_t e = n / 8;
    std::vector<float> trommel, bass, melodie, wind;
    // Guards the divisions and remainders by q and e below. With fewer than eight samples in a
    // bar, the four vectors stay empty and are loaded like that.
    if (e > 0) {
        trommel.resize(static_cast<size_t>(n));
        bass.resize(static_cast<size_t>(n));
        melodie.resize(static_cast<size_t>(2 * n));
        wind.resize(static_cast<size_t>(4 * n));
        for (int64_t i = 0; i < n; ++i) {
            const auto a = static_cast<double>(i % q);
            const auto h = static_cast<double>(i % e);
            // The phase counts from the start of the beat, so each kick begins at a zero crossing.
            const float kick = f(std::sin(kZweiPi * 55.0 * a / sr)) * f(std::exp(-a / (0.08 * sr))) * 0.8f;
            trommel[static_cast<size_t>(i)] = kick + zufall() * f(std::exp(-h / (0.01 * sr))) * 0.3f;
        }
        for (int64_t i = 0; i < n; ++i) {
            // The clamp matters when n is no multiple of 4: with n = 88203, q is 22050 and the
            // last samples give i / q = 4, one past the table.
            const double frequenz = kBass[std::min<int64_t>(i / q, 3)];
            const auto a = static_cast<double>(i % q);
            bass[static_cast<size_t>(i)] = f(std::sin(kZweiPi * frequenz * static_cast<double>(i) / sr)) * 0.6f *
                                           f(std::exp(-a / (0.4 * sr)));
        }
        for (int64_t i = 0; i < 2 * n; ++i) {
            const double frequenz = kMelodie[std::min<int64_t>(i / q, 7)];
            const auto a = static_cast<double>(i % q);
            const double x = static_cast<double>(i);
            melodie[static_cast<size_t>(i)] =
                (f(std::sin(kZweiPi * frequenz * x / sr)) + 0.3f * f(std::sin(2.0 * kZweiPi * frequenz * x / sr))) *
                0.4f * f(std::exp(-a / (0.25 * sr)));
        }
        float m = 0.0f;
        for (int64_t i = 0; i < 4 * n; ++i) {
            // A one-pole low-pass turns the white noise into a dull rush. The weights add up to 1,
            // so m stays within -1 to 1.
            m = m * 0.995f + 0.005f * zufall();
            // One sine period spans the whole loop: the level starts at 0.5, peaks at 1 after one
            // bar, falls to 0 after three and is back at 0.5 at the seam.
            const float schwelle = 0.5f + 0.5f * f(std::sin(kZweiPi * static_cast<double>(i) / static_cast<double>(4 * n)));
            wind[static_cast<size_t>(i)] = schwelle * 8.0f * m;
        }
    }
    tonmaschine_->laden(0, trommel, false);
    tonmaschine_->laden(1, bass, false);
    tonmaschine_->laden(2, melodie, false);
    tonmaschine_->laden(3, wind, false);

    bpmSetzen(120.0, "Feld");
    effektAnteil(2, 0.35f);
    effektArt(3, EffektArt::hall);
    effektAnteil(3, 0.6f);
    lautstaerke(3, 0.5f);
}
