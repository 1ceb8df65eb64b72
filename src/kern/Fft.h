#pragma once
// The core's FFT layer over FFTW single precision.
//
// The analysis was tuned against a packed real transform whose magnitudes are
// twice those of the plain DFT, and against a normalised periodic Hann window
// (peak about 1.633). Both conventions live here and nowhere else, so that ring
// levels and key evidence do not drift by a factor of two or a window gain.
//
// Threads: FFTW's planner is not thread-safe. Every plan of the core is made
// here under one lock and cached per length for the life of the process;
// executing a cached plan on separate buffers is safe from any number of
// threads at once. Planning allocates and locks: never create a `Reell` on the
// render thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Fft {

// Longest transform the layer offers (2^24 points).
inline constexpr int64_t kHoechsteLaenge = int64_t{1} << 24;

// Normalised periodic Hann window: w[i] = 0.8165 * (1 - cos(2 pi i / N)),
// i = 0 ... N-1. Empty for laenge <= 0.
std::vector<float> hannFenster(int64_t laenge);

// A forward real transform of one power-of-two length with its own work
// buffers. The plan is shared through the cache; the buffers are not, so one
// object serves one thread at a time.
class Reell {
public:
    // Nothing unless laenge is a power of two in 4 ... kHoechsteLaenge.
    // May plan under the layer's lock: not for the render thread.
    static std::optional<Reell> fuer(int64_t laenge);

    int64_t laenge() const { return laenge_; }

    // Transforms laenge() samples into laenge()/2 magnitudes in the packed
    // convention: bin k (1 ... N/2-1) is 2 * |X[k]|; bin 0 is the magnitude
    // of the packed pair (2 X[0], 2 X[N/2]). Both spans must have those
    // lengths; a wrong length is a programming error. Allocates nothing.
    void betraege(std::span<const float> eingabe, std::span<float> betraege);

private:
    struct Freigabe { void operator()(void* p) const; };
    Reell(int64_t laenge, void* plan);

    int64_t laenge_;
    void* plan_;  // fftwf_plan, owned by the cache
    std::unique_ptr<float, Freigabe> ein_;
    std::unique_ptr<float, Freigabe> aus_;  // laenge/2 + 1 complex values
};

}  // namespace Fft
