#pragma once
// Small CPU helpers the members of the digital-music family share: the
// option look-up, the frame step, the level clamp and the 32 bands.

#include <array>
#include <string>

#include "EffektUniforms.h"
#include "NativerEffekt.h"

// The index of the first entry equal to `wert` in the list of `schluessel`;
// 0 when the key is missing or the value is not in its list.
int dmWahl(const EffektOptionen& optionen, const std::string& schluessel, const std::string& wert);

// The frame step of the members that keep their own `letzteZeit` (-1 at
// first): 1/30 s on the first frame, 0 when time stands still or runs back,
// else the gap held to 0.25 s. Sets `letzteZeit` to `zeit`.
float dmSchritt(double& letzteZeit, double zeit);

// A level clamped to [0, 1]; NaN and infinities count as 0.
float dmPegel(float x);

// The 32 spectrum bands, index 0 lowest: the engine's list when it holds
// exactly 32 values, else 8 x bass, 12 x mitte, 12 x hoehen of the frame.
std::array<float, 32> dmBaender(const TonDetails& ton, const EffektUniforms& u);
