#pragma once
// The one colour palette of every view: greys of backgrounds, tiles, panels
// and text, the accent, the five track colours and the state colours.
// Everything is a compile-time constant, so reading a colour on every
// redraw costs nothing and allocates nothing. Any thread.

#include <QColor>

#include <cstdint>

#include "Schleifenspur.h"
#include "Spurfarben.h"

// Defined with the loop track; the states are numbered 0 to 4 in the order
// leer, wartet, aufnahme, wiedergabe, pause.


// RGB, srgb, grau and the track colours `spurFarben` come from the model
// (Spurfarben.h), which draws and files in them too.
namespace Studio {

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
