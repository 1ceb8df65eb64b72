#pragma once
// The one colour palette of every view: greys of backgrounds, tiles, panels
// and text, the accent, the five track colours and the state colours.
// Everything is a compile-time constant, so reading a colour on every
// redraw costs nothing and allocates nothing. Any thread.

#include <QColor>

#include <array>
#include <cstdint>

#include "Schleifenspur.h"

// Defined with the loop track; the states are numbered 0 to 4 in the order
// leer, wartet, aufnahme, wiedergabe, pause.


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

inline constexpr QColor hintergrundOben = grau(0.27);
inline constexpr QColor hintergrundUnten = grau(0.16);
inline constexpr QColor kachelOben = grau(0.33);
inline constexpr QColor kachelUnten = grau(0.22);
inline constexpr QColor leisteOben = grau(0.20);
inline constexpr QColor leisteUnten = grau(0.13);
inline constexpr QColor text = grau(0.88);
inline constexpr QColor textSchwach = grau(0.62);
inline constexpr QColor metallHell = grau(0.66);
inline constexpr QColor metallDunkel = grau(0.36);
inline constexpr QColor akzent = srgb(0.55, 0.80, 0.95);

// Indexed by track: 0 to 3 the loop turntables, 4 the video turntable.
inline constexpr std::array<RGB, 5> spurFarben{{
    {0.36, 0.82, 0.96},
    {0.96, 0.46, 0.76},
    {1.00, 0.73, 0.32},
    {0.70, 0.60, 1.00},
    {1.00, 0.47, 0.40},
}};

// The colour of track `index`: entry index mod 5, opaque.
QColor spurFarbe(int64_t index);

// The colour marking a track state; overdub matters only while playing.
QColor zustandsfarbe(Spurzustand zustand, bool overdub);

}  // namespace Studio

namespace Plattform {

// The sRGB components of any colour; a colour that cannot be converted
// (an invalid QColor) gives the standard grey (0.5, 0.5, 0.5).
Studio::RGB rgb(const QColor& farbe);

}  // namespace Plattform
