#include "Kopflage.h"

#include "Sicht.h"

namespace Kopflage {

std::optional<float> gier(std::span<const Punkt> punkte, int breite, int hoehe) {
    if (punkte.size() < 68 || breite <= 0 || hoehe <= 0) return std::nullopt;
    // The fit is OpenCV's, in the vision module.
    Sicht::Modul* m = Sicht::modul();
    if (!m) return std::nullopt;
    return m->gier(modell(), punkte, breite, hoehe);
}

}  // namespace Kopflage
