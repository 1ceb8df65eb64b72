// The downbeat: choosing which bar line is the one, and rotating the loop's
// content so the bar starts there.

#include "AppModell.h"

std::optional<TaktstrichDaten> AppModell::einsDaten(int64_t) { return std::nullopt; }  // Built in a later step.

void AppModell::einsAnDieNadel(int64_t) {}  // Built in a later step.

std::optional<Tonmaschine::Drehung> AppModell::einsSetzen(int64_t, int64_t, std::optional<TaktstrichDaten>) {
    return std::nullopt;  // Built in a later step.
}

Tonmaschine::Drehung AppModell::inhaltDrehen(int64_t, std::span<const float>, int64_t, std::optional<std::vector<int64_t>>,
                                             std::span<const Einsatz>, double) {
    return {};  // Built in a later step.
}
