#include "Fft.h"

#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

#include "Zahlen.h"

namespace Fft {

namespace {

std::mutex& planSperre() {
    static std::mutex sperre;
    return sperre;
}

// Plans live as long as the process; they are never destroyed, so a plan
// handed out stays valid while other threads add new lengths, and also
// during static destruction at exit (hence the cache itself is never freed).
std::map<int64_t, fftwf_plan>& planCache() {
    static auto* cache = new std::map<int64_t, fftwf_plan>;
    return *cache;
}

float* feld(int64_t anzahl) {
    auto* p = static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<size_t>(anzahl)));
    if (!p) Zahl::abbruch("kein Speicher fuer FFT-Puffer");
    return p;
}

}  // namespace

std::vector<float> hannFenster(int64_t laenge) {
    if (laenge <= 0) return {};
    std::vector<float> w(static_cast<size_t>(laenge));
    const double n = static_cast<double>(laenge);
    for (int64_t i = 0; i < laenge; ++i)
        w[static_cast<size_t>(i)] =
            static_cast<float>(0.8165 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n)));
    return w;
}

void Reell::Freigabe::operator()(void* p) const { fftwf_free(p); }

Reell::Reell(int64_t laenge, void* plan)
    : laenge_(laenge), plan_(plan), ein_(feld(laenge)), aus_(feld(laenge + 2)) {}

std::optional<Reell> Reell::fuer(int64_t laenge) {
    if (laenge < 4 || laenge > kHoechsteLaenge || (laenge & (laenge - 1)) != 0) return std::nullopt;
    fftwf_plan plan = nullptr;
    {
        std::lock_guard<std::mutex> halt(planSperre());
        auto& cache = planCache();
        auto it = cache.find(laenge);
        if (it != cache.end()) {
            plan = it->second;
        } else {
            // Planned on buffers from fftwf_malloc, so any other such buffers
            // meet the plan's alignment for the new-array execute.
            float* ein = feld(laenge);
            float* aus = feld(laenge + 2);
            plan = fftwf_plan_dft_r2c_1d(static_cast<int>(laenge), ein, reinterpret_cast<fftwf_complex*>(aus),
                                         FFTW_ESTIMATE);
            fftwf_free(ein);
            fftwf_free(aus);
            if (!plan) return std::nullopt;
            cache.emplace(laenge, plan);
        }
    }
    return Reell(laenge, plan);
}

void Reell::betraege(std::span<const float> eingabe, std::span<float> ergebnis) {
    const int64_t h = laenge_ / 2;
    if (static_cast<int64_t>(eingabe.size()) != laenge_ || static_cast<int64_t>(ergebnis.size()) != h)
        Zahl::abbruch("FFT mit falscher Pufferlaenge");
    float* ein = ein_.get();
    std::memcpy(ein, eingabe.data(), sizeof(float) * static_cast<size_t>(laenge_));
    auto* aus = reinterpret_cast<fftwf_complex*>(aus_.get());
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(plan_), ein, aus);

    // The packed layout carries Nyquist in the imaginary part of bin 0.
    const float dc = 2.0f * aus[0][0];
    const float nyquist = 2.0f * aus[h][0];
    ergebnis[0] = std::sqrt(dc * dc + nyquist * nyquist);
    for (int64_t k = 1; k < h; ++k) {
        const float re = 2.0f * aus[k][0];
        const float im = 2.0f * aus[k][1];
        ergebnis[static_cast<size_t>(k)] = std::sqrt(re * re + im * im);
    }
}

}  // namespace Fft
