#pragma once
// What the three film-stock effects share around the film pass `fo_film`:
// the halation chain at quarter size and the gate weave and flicker computed
// on the CPU once per frame. Effect worker thread only.

#include <cstdint>

#include "EffektSchritt.h"
#include "FODurchgang.h"
#include "NativFOTexturen.h"
#include "Textur.h"

struct FOWackeln {
    double dx = 0.0;       // picture shift in pixels
    double dy = 0.0;
    double flimmer = 1.0;  // exposure factor 1 + F * z3
};

// Gate weave and flicker for film-frame counter `c` at time `t` (seconds),
// target width `breite`, amplitude `a` and flicker depth `f`: a smooth sine
// drift per seed plus a normal jitter that changes with every counter value.
FOWackeln foWackeln(uint32_t saat, int64_t c, double t, double breite, double a, double f);

// Halation: highlights of `bild` extracted into "halo1" (quarter size), then
// blurred across and down through "halo2" with sigma 2.2 * height / 1080.
// Returns "halo1", or null when the pool cannot make its textures.
const Textur* foHalation(EffektSchritt& s, NativFOTexturen& tex, FOParameter& par, const Textur& bild);
