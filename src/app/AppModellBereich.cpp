// Range delete in the slice editor, and the beats per round of the main loop.

#include "AppModell.h"

void AppModell::bereichLoeschen(int64_t, int64_t, int64_t) {}  // Built in a later step.

void AppModell::schlaegeJeRundeSetzen(int64_t) {}  // Built in a later step.

std::vector<RundenWahl> AppModell::schlaegeJeRundeAuswahl() { return {}; }  // Built in a later step.
