// Single-track WAV save and open.

#include "AppModell.h"

void AppModell::wavSichern(int64_t) {}  // Built in a later step.

void AppModell::wavOeffnen(int64_t) {}  // Built in a later step.
