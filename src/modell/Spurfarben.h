#pragma once
// The colours the model hands out: the five track colours (the ring pictures
// are drawn in them) and the sRGB helpers the crate's compartment colours
// are written with. The views' palette (Studio.h) builds on these.
// Compile-time constants; any thread.

#include <QColor>

#include <array>

namespace Studio {

// Red, green, blue in 0…1, for drawing code that wants numbers.
struct RGB {
    double r = 0, g = 0, b = 0;
    bool operator==(const RGB&) const = default;
};

// Opaque sRGB colour from components in 0…1 (16 bits each, like QColor::fromRgbF).
constexpr QColor srgb(double r, double g, double b) {
    auto k = [](double x) { return static_cast<ushort>(x * 65535.0 + 0.5); };
    return QColor(QColor::Rgb, 0xffff, k(r), k(g), k(b));
}
constexpr QColor grau(double w) { return srgb(w, w, w); }

// Indexed by track: 0 to 3 the loop turntables, 4 the video turntable.
inline constexpr std::array<RGB, 5> spurFarben{{
    {0.36, 0.82, 0.96},
    {0.96, 0.46, 0.76},
    {1.00, 0.73, 0.32},
    {0.70, 0.60, 1.00},
    {1.00, 0.47, 0.40},
}};

}  // namespace Studio
