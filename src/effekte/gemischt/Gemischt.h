#pragma once
// The mixed family ("Gemischt"): image-space illusions, two simulations
// (falling sand, reaction-diffusion) and two effects that react to sound.
// Most kernels reproduce OpenCV's integer arithmetic on 8-bit pictures
// through the family's kernel head (gmKopf.glsl) and share one Canny
// (gmCanny.glsl, GmDurchgang.h).
//
// Threads: every member runs only on the effect worker's thread, like every
// effect; the family keeps no locks. The two stored tables are constant data
// of the program, safe to read from any thread.

#include <cstdint>

#include "NativerEffekt.h"

namespace NativGemischt {

// The code rain's glyph atlas: a one-channel 8-bit picture 500 x 14 (row-major,
// top row first) of 50 cells 10 x 14, the digits 0 to 9, the capital letters A
// to Z mirrored left to right, 14 symbols; a byte is the glyph's coverage.
inline constexpr int kAtlasBreite = 500;
inline constexpr int kAtlasHoehe = 14;
inline constexpr int kGlyphen = 50;
const uint8_t* glyphenAtlas();

// The cyclic colour map twilight_shifted: 256 entries (red, green, blue) 0..255.
const uint8_t* twilightShifted();

// The family's effects.
void effekte(Effektliste& liste);

}  // namespace NativGemischt
