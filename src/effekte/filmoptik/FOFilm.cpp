/*
 * Works out the shift and flicker factor of a film frame, and builds a blurred halo from a
 * picture. `foWackeln` takes its random numbers from the seed and the counter alone, so frames
 * need no fixed order; `foHalation` chains three compute passes over two textures.
 */
#include "FOFilm.h"

#include <cmath>

#include "NativFOZufall.h"

namespace {

constexpr uint64_t kZitterSaat = 0xD1B54A32D192ED03ull;

}  // namespace

FOWackeln foWackeln(uint32_t saat, int64_t c, double t, double breite, double a, double f) {
    // Seeded without the counter, so the phases stay fixed and the sines run on smoothly while `c`
    // changes.
    NativFOZufall phasen{NativFOZufall::saatZustand(saat, 0xB6E435DBE560B952ull)};
    double phi[7];
    for (int i = 1; i <= 6; ++i) phi[i] = 6.283 * phasen.gleich();
    const uint64_t zaehler = static_cast<uint64_t>(c);
    NativFOZufall zitter{NativFOZufall::zaehlerTerm(zaehler, 0xB17D) ^ NativFOZufall::saatZustand(saat, kZitterSaat)};
    const double z1 = zitter.normal();
    const double z2 = zitter.normal();
    const double zweiPi = 2.0 * M_PI;
    const double ax = 0.6 * (std::sin(phi[1] + zweiPi * 0.31 * t) + 0.55 * std::sin(phi[3] + zweiPi * 0.83 * t) +
                             0.3 * std::sin(phi[5] + zweiPi * 1.9 * t)) +
                      0.25 * z1;
    const double ay = std::sin(phi[2] + zweiPi * 0.3503 * t) + 0.55 * std::sin(phi[4] + zweiPi * 0.9379 * t) +
                      0.3 * std::sin(phi[6] + zweiPi * 2.147 * t) + 0.4 * z2;
    // A stream of its own, so the flicker does not reuse the jitter's draws.
    NativFOZufall flimmer{NativFOZufall::zaehlerTerm(zaehler, 0xF11C) ^ NativFOZufall::saatZustand(saat, kZitterSaat)};
    const double z3 = flimmer.normal();
    // Both axes scale with the width: at 3840 the shift doubles and stays the same share of the
    // picture. With `f` at 0 the factor is 1.
    return {a * breite / 1920.0 * ax, a * breite / 1920.0 * ay, 1.0 + f * z3};
}

const Textur* foHalation(EffektSchritt& s, NativFOTexturen& tex, FOParameter& par, const Textur& bild) {
    Textur* eins = tex.hol(s, "halo1", 4);
    Textur* zwei = tex.hol(s, "halo2", 4);
    if (!eins || !zwei) return nullptr;
    // 2.2 at a height of 1080 and 1.1 at 540, so the blur keeps its size relative to the picture.
    const float sigma = 2.2f * static_cast<float>(s.ziel.hoehe()) / 1080.0f;
    foRechnen(s, par, "fo_hellAuszug", {&bild, eins}, {Vier{0.5f, 0.25f, 3.0f, 4.0f}});
    foRechnen(s, par, "fo_gauss", {eins, zwei}, {Vier{1.0f, 0.0f, sigma, 0.0f}});
    // The second direction writes back into `eins`, which is therefore the texture returned.
    foRechnen(s, par, "fo_gauss", {zwei, eins}, {Vier{0.0f, 1.0f, sigma, 0.0f}});
    return eins;
}
