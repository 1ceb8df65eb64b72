// Bar lines: the bar-line sheet's data and edits, forgetting a track's bar
// lines when its content goes, and the bar check against the click.

#include "AppModell.h"

void AppModell::taktstricheOeffnen(int64_t) {}  // Built in a later step.

std::optional<TaktstrichDaten> AppModell::taktstrichDaten(int64_t) { return std::nullopt; }  // Built in a later step.

void AppModell::taktstricheSetzen(int64_t, std::optional<std::vector<int64_t>>, std::span<const Einsatz>) {}  // Built in a later step.

std::vector<std::string> AppModell::taktVergleichZeilen(bool) { return {}; }  // Built in a later step.

void AppModell::taktPruefen() {}  // Built in a later step.

void AppModell::striche(int64_t spur, bool verwerfen) {
    if (!verwerfen) return;
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    if (kisteGeladen_[i]) {
        kisteGeladen_[i].reset();
        emit kisteGeladenGeaendert();
    }
    SpurAnzeige& s = spuren_[i];
    if (s.taktstriche || !s.strichAnzeige.empty()) {
        s.taktstriche.reset();
        s.strichAnzeige.clear();
        spurAngekuendigt(spur);
    }
    if (taktstrichBlatt_ && taktstrichBlatt_->id == spur) taktstrichBlattSetzen(std::nullopt);
}
