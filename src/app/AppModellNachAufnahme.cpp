// The after-recording pipeline: bar lines forgotten, tempo from the first
// loop, autoslice or beat alignment, normalisation, metronome on the loop.

#include "AppModell.h"

void AppModell::nachAufnahme(int64_t) {}  // Built in a later step.
