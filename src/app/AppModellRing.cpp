// Ring images: the display choice, stale marks, and the background render
// of a track's ring picture, onsets and key.

#include "AppModell.h"

std::vector<std::pair<std::string, std::string>> AppModell::darstellungsNamen() const { return {}; }  // Built in a later step.

void AppModell::ringeVeralten() {
    for (SpurAnzeige& s : spuren_) {
        if (s.fassung == -1) continue;
        s.fassung = -1;
        spurAngekuendigt(s.id);
    }
}

void AppModell::ringBerechnen(int64_t, int64_t) {}  // Built in a later step.
