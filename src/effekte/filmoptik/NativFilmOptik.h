#pragma once
// The family list of "Film & Optik" and the print-curve fit its film
// kernels share.

#include <array>

#include "NativerEffekt.h"

namespace NativFilmOptik {

// The ten effects in menu order: Super-8, 16-mm grain, Technicolor, bleach
// bypass, light leaks, anamorphic streaks, tilt-shift, bokeh, lens faults,
// vignette.
Effektliste effekte();

// The sigmoid print curve over log10 exposure, fitted so that 18 % grey
// stays 18 % grey and the mid-grey slope is `kontrast`: (dmax, steepness,
// midpoint, normalisation), for the kernels' fo_druck. Single precision.
std::array<float, 4> druckKurve(float dmax, float kontrast, float weiss);

}  // namespace NativFilmOptik
