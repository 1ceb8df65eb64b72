// The demo loops of the self-test mode: four synthetic loops, one bar of
// 120 BPM long (the melody two bars, the wind four), loaded playing.

#include <cmath>
#include <numbers>
#include <random>

#include "AppModell.h"
#include "Zahlen.h"

namespace {

// Frequencies in Hz, one for each quarter of the bar; the melody's eight below span two bars.
constexpr double kBass[] = {55.0, 55.0, 82.4, 73.4};
constexpr double kMelodie[] = {440.0, 523.3, 659.3, 587.3, 523.3, 440.0, 392.0, 440.0};

}  // namespace

void AppModell::demoLaden() {
    const double sr = tonmaschine_->abtastrate();
    // Two seconds are four beats at 120 BPM: at 48000 Hz n is 96000, a beat q is 24000 and half a
    // beat e is 12000.
    const int64_t n = Zahl::abgeschnitten(2.0 * sr);
    const int64_t q = n / 4;
    const int64_t e = n / 8;
    // Unseeded: every launch sounds a little different.
    std::random_device quelle;
    std::mt19937 zufall(quelle());
    std::uniform_real_distribution<float> eins(-1.0f, 1.0f);
    const double zweiPi = 2.0 * std::numbers::pi;
    const auto f = [](double x) { return static_cast<float>(x); };

    std::vector<float> schlag(static_cast<size_t>(n > 0 ? n : 0));
    std::vector<float> bass(schlag.size());
    std::vector<float> melodie(static_cast<size_t>(n > 0 ? 2 * n : 0));
    std::vector<float> wind(static_cast<size_t>(n > 0 ? 4 * n : 0));
    // Guards the divisions by q and e; with fewer than 8 samples e is 0 and the buffers stay
    // silent.
    if (n > 0 && q > 0 && e > 0) {
        for (int64_t i = 0; i < n; ++i) {
            // The position within the beat restarts the decay of kick and bass on each beat, and h
            // restarts the noise twice as often.
            const auto a = static_cast<double>(i % q);
            const auto h = static_cast<double>(i % e);
            const float kick = f(std::sin(zweiPi * 55.0 * a / sr)) * f(std::exp(-a / (0.08 * sr))) * 0.8f;
            schlag[static_cast<size_t>(i)] = kick + eins(zufall) * f(std::exp(-h / (0.01 * sr))) * 0.3f;
            // If n is not a multiple of 4, the last samples would give index 4, so it is capped.
            const double b = kBass[std::min<int64_t>(i / q, 3)];
            bass[static_cast<size_t>(i)] =
                f(std::sin(zweiPi * b * static_cast<double>(i) / sr)) * 0.6f * f(std::exp(-a / (0.4 * sr)));
        }
        for (int64_t i = 0; i < 2 * n; ++i) {
            const double m = kMelodie[std::min<int64_t>(i / q, 7)];
            const auto a = static_cast<double>(i % q);
            const auto x = static_cast<double>(i);
            // The overtone adds 0.3 to the fundamental, so the sum stays within 1.3 * 0.4 = 0.52.
            melodie[static_cast<size_t>(i)] =
                (f(std::sin(zweiPi * m * x / sr)) + 0.3f * f(std::sin(2.0 * zweiPi * m * x / sr))) * 0.4f *
                f(std::exp(-a / (0.25 * sr)));
        }
        float pegel = 0.0f;
        for (int64_t i = 0; i < 4 * n; ++i) {
            // A simple low-pass: each step keeps 99.5 % of the old level, which dulls the noise
            // and makes it quiet, hence the gain of 8 below.
            pegel = pegel * 0.995f + 0.005f * eins(zufall);
            // One full swell over the loop, starting and ending at 0.5, so the volume does not
            // jump at the seam.
            const float welle = 0.5f + 0.5f * f(std::sin(zweiPi * static_cast<double>(i) / (4.0 * static_cast<double>(n))));
            wind[static_cast<size_t>(i)] = welle * 8.0f * pegel;
        }
    }
    tonmaschine_->laden(0, schlag, false);
    tonmaschine_->laden(1, bass, false);
    tonmaschine_->laden(2, melodie, false);
    tonmaschine_->laden(3, wind, false);
    bpmSetzen(120.0, "Feld");
    effektAnteil(2, 0.35f);
    effektArt(3, EffektArt::hall);
    effektAnteil(3, 0.6f);
    lautstaerke(3, 0.5f);
}
