#pragma once
// The float image of the transformation effects and their scene preparation:
// width, height, channels and row-major values with the channels interleaved.
// Values keep the caller's unit (0 to 255 for pictures, 0 to 1 or 0 to 255
// for masks, pixels for distances); nothing here rescales them.
//
// A value record: copies are deep, nothing is shared between threads.

#include <cstddef>
#include <cstdint>
#include <vector>

struct VwFeld {
    int b = 0;  // width in pixels
    int h = 0;  // height in pixels
    int k = 0;  // channels per pixel
    std::vector<float> d;  // b × h × k values; channel c of (x, y) at (y × b + x) × k + c

    VwFeld() = default;
    // A field of zeros.
    VwFeld(int breite, int hoehe, int kanaele);
    VwFeld(int breite, int hoehe, int kanaele, std::vector<float> werte);

    // Three channels from packed RGB bytes, each byte as its float value.
    static VwFeld rgb(const std::uint8_t* bytes, int breite, int hoehe);
    static VwFeld rgb(const std::vector<std::uint8_t>& bytes, int breite, int hoehe);
    // One channel from mask bytes, each byte as its float value.
    static VwFeld maske(const std::uint8_t* bytes, int breite, int hoehe);
    static VwFeld maske(const std::vector<std::uint8_t>& bytes, int breite, int hoehe);

    std::size_t pixel() const { return static_cast<std::size_t>(b) * static_cast<std::size_t>(h); }
    float& at(int x, int y, int c = 0) { return d[(static_cast<std::size_t>(y) * b + x) * k + c]; }
    float at(int x, int y, int c = 0) const { return d[(static_cast<std::size_t>(y) * b + x) * k + c]; }

    // Each value rounded half up (floor(v + 0.5)), then clamped to 0…255.
    std::vector<std::uint8_t> bytes() const;
    // Four values a pixel for a float RGBA texture: the first min(k, 4)
    // channels, the missing ones 1.
    std::vector<float> rgba() const;
    // Population standard deviation over all values; 0 for an empty field.
    float streuung() const;

    // The same size and channels with `f` applied to every value in order.
    template <class F>
    VwFeld map(F f) const {
        VwFeld r(b, h, k, std::vector<float>(d.size()));
        for (std::size_t i = 0; i < d.size(); ++i) r.d[i] = f(d[i]);
        return r;
    }

    // Interleaves n one-channel fields of the first one's size into one field
    // of n channels. At least one field; all one-channel and of equal size.
    static VwFeld zusammen(const std::vector<VwFeld>& felder);
};
