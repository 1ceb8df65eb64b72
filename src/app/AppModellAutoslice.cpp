// Autoslice: slicing a loop onto the beat grid, and re-slicing after a
// change of the autoslice settings.

#include "AppModell.h"

void AppModell::autosliceSetzen(int64_t, bool) {}  // Built in a later step.

std::optional<QString> AppModell::spurSchneiden(int64_t, std::optional<std::span<const Einsatz>>) {
    return std::nullopt;  // Built in a later step.
}

std::optional<std::pair<Schlaganalyse::Quantisierung, std::vector<int64_t>>> AppModell::autosliceQuantisierung(
    int64_t, std::span<const float>, std::span<const Einsatz>, double) {
    return std::nullopt;  // Built in a later step.
}

void AppModell::autosliceNeu() {}  // Built in a later step.

void AppModell::autosliceJetztNeu() {}  // Built in a later step.
