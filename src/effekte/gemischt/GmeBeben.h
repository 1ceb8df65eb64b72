#pragma once
// The decisions of "Klang-Beben", on the CPU once per frame from the four
// sound values: onsets and the shard burst, the bass follower, the quake's
// affine map (as OpenCV's getRotationMatrix2D and invertAffineTransform),
// the spectrum ring's colour and polygon, and the flash. The results are
// the draw kernels' float records. Effect worker thread only; allocates nothing.

#include <array>
#include <cstdint>

#include "GmZufall.h"

struct GmeRecords {
    // a, b, c, d, tx, ty (target to source pixel), colour split in pixels.
    std::array<float, 7> beben{};
    // red, green, blue (0..255), inner and outer radius, 64 corners x, y.
    std::array<float, 133> ring{};
    // shard amount, flash strength, 24 shard rotations in degrees.
    std::array<float, 26> fertig{};
};

class GmeBeben {
public:
    // The flash never exceeds the strength a full level (1.0) gives; the
    // video deck hands effects up to 2.5 times the track level.
    static constexpr float kBlitzHoechstens = 0.25f;

    // One frame of a b x h picture. Values that are not finite count as 0.
    void schritt(float pegel, float bass, float mitte, float hoehen, int b, int h, GmZufall& z, GmeRecords& aus);

    // The quake record for the bass follower, three standard normal numbers
    // (shake x, shake y, turn) and the highs, for a b x h picture.
    static std::array<float, 7> bebenRecord(float bassGlatt, double g1, double g2, double g3, float hoehen, int b,
                                            int h);
    // The flash strength for a level.
    static float blitz(float pegel);
    // The ring colour for a hue on OpenCV's 8-bit scale (0..179) at full
    // saturation and value, exactly as the kernels' gmHsv8Rgb.
    static std::array<int, 3> hsv8Rgb(int h, int s, int v);

    int64_t zaehler = 0;
    int64_t einsaetze = 0;
    int64_t letzteEinsaetze = 0;
    float vorherPegel = 0.0f;
    float splitter = 0.0f;
    std::array<float, 24> drehung{};
    float bassGlatt = 0.0f;
};
