/*
 * Turns an aperture shape into 80 sample records, uploads them, and runs three passes in which
 * each reads what the one before it wrote: "klein", then "unscharf", then the step's target.
 */
#include "FOSchaerfentiefe.h"

#include <cmath>

namespace FOSchaerfentiefe {

std::vector<Vier> muster(bool sechseck) {
    std::vector<Vier> m;
    m.reserve(kMusterAnzahl);
    for (int i = 0; i < kMusterAnzahl; ++i) {
        const double t = (i + 0.5) / kMusterAnzahl;
        const double a = 2.399963 * i;
        // The square root spreads the samples evenly by area; a plain `t` would crowd them at the
        // centre.
        const double rho = std::sqrt(t);
        double k = 1.0;
        if (sechseck) {
            // Folds the angle into one 60-degree sector: at 0 degrees h = 1 and k = 0.866 (middle
            // of an edge), at 30 degrees h = 0.866 and k = 1 (a corner).
            const double h = std::cos(std::fmod(a + M_PI / 6.0, M_PI / 3.0) - M_PI / 6.0);
            k = 0.8660254037844387 / h;
        }
        // The weight k * k is the area scale of the squeeze, so denser samples near the edges
        // count less.
        m.push_back({static_cast<float>(rho * k * std::cos(a)), static_cast<float>(rho * k * std::sin(a)),
                     static_cast<float>(k * k), static_cast<float>(rho)});
    }
    return m;
}

Puffer musterPuffer(bool sechseck) {
    const std::vector<Vier> m = muster(sechseck);
    Puffer p = Puffer::erzeugen(m.size() * sizeof(Vier));
    if (p && !p.neuBeschreiben(m.data(), m.size() * sizeof(Vier))) return Puffer();
    return p;
}

bool rendern(EffektSchritt& s, NativFOTexturen& tex, FOParameter& par, const Textur& bild, const Puffer& muster,
             const std::vector<Vier>& p) {
    Textur* klein = tex.hol(s, "klein", 4);
    Textur* unscharf = tex.hol(s, "unscharf", 4);
    // Tested before the first pass, so that the caller can still pass the picture through.
    if (!klein || !unscharf || !muster) return false;
    foRechnen(s, par, "fo_dofKlein", {&bild, klein}, p);
    foRechnen(s, par, "fo_dofSammeln", {klein, unscharf}, p, &muster);
    foZeichnen(s, par, "fo_dofAusgabe", nullptr, {&bild, unscharf}, p);
    return true;
}

}  // namespace FOSchaerfentiefe
