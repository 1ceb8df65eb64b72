#pragma once
// The 64-byte record bound as uniform block 0 of every pass: a wire format
// between CPU and kernels (std140 as it stands; see shader/vorspann.glsl).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using Vier = std::array<float, 4>;

struct EffektUniforms {
    std::array<float, 2> groesse{960.0f, 540.0f};  // target width, height in pixels
    float zeit = 0.0f;                              // chain time in seconds
    int32_t bild = 0;                               // frame counter, wrapping
    float pegel = 0.0f;
    float bass = 0.0f;
    float mitte = 0.0f;
    float hoehen = 0.0f;
    Vier zufall{};  // four random numbers in [0, 1], new for every effect and frame
    Vier extra{};   // per-pass parameters
};

static_assert(sizeof(EffektUniforms) == 64);
static_assert(offsetof(EffektUniforms, zeit) == 8 && offsetof(EffektUniforms, bild) == 12);
static_assert(offsetof(EffektUniforms, pegel) == 16 && offsetof(EffektUniforms, hoehen) == 28);
static_assert(offsetof(EffektUniforms, zufall) == 32 && offsetof(EffektUniforms, extra) == 48);

// Spectrum and recent samples for sound-driven effects. The application
// fills only the samples (the video turntable's sound, for the oscilloscope);
// without bands the effects take their fallback on pegel, bass, mitte, hoehen.
struct TonDetails {
    std::vector<float> baender;
    std::vector<float> links;
    std::vector<float> rechts;
};
