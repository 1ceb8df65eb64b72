#pragma once
// What tilt-shift and bokeh share: the golden-angle aperture patterns and
// the three depth-of-field passes (quarter-size picture with its circle of
// confusion, gathering over the aperture, composition at full size).
// Effect worker thread only.

#include <vector>

#include "EffektSchritt.h"
#include "FODurchgang.h"
#include "NativFOTexturen.h"
#include "Puffer.h"
#include "Textur.h"

namespace FOSchaerfentiefe {

constexpr int kMusterAnzahl = 80;

// The 80 pattern records (offset x, y in units of the circle of confusion,
// weight, radius in the unit disc): circular, or hexagonal with edge
// inradius sqrt(3) / 2.
std::vector<Vier> muster(bool sechseck);
// The pattern as a storage buffer; empty when the GPU cannot make it.
Puffer musterPuffer(bool sechseck);

// The three passes from `bild` into the step's target with the four shared
// records `p`. False (nothing drawn) when the pool cannot make its textures.
bool rendern(EffektSchritt& s, NativFOTexturen& tex, FOParameter& par, const Textur& bild, const Puffer& muster,
             const std::vector<Vier>& p);

}  // namespace FOSchaerfentiefe
