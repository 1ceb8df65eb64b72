/*
 * Follows 32 band levels with decaying bars and sinking peak marks, and hands both to one draw
 * pass. `rendern` fetches the bands, `schritt` updates the state kept in `wert` and `spitze`, and
 * `aktivieren` sets it back to zero.
 */
#include "DmSpektrumKrone.h"

#include <algorithm>
#include <cmath>

#include "NativeBildeffekte.h"
#include "digitalmusik_shader.h"

DmSpektrumKrone::DmSpektrumKrone()
    : DmEffekt("Spektrum-Krone",
               {{"form", {"Balken", "Ringe", "Punkte"}}, {"farbe", {"Regenbogen", "Bildfarben", "Weiß"}}}) {}

const Shadertext& DmSpektrumKrone::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmKrone};
    return t;
}

int* DmSpektrumKrone::optionsFeld(const std::string& k) {
    if (k == "form") return &form;
    if (k == "farbe") return &farbe;
    return nullptr;
}

void DmSpektrumKrone::aktivieren() {
    takt.zuruecksetzen();
    letzteZeit = -1.0;
    wert.fill(0.0f);
    spitze.fill(0.0f);
}

std::array<float, 64> DmSpektrumKrone::schritt(const std::array<float, 32>& baender, float bass, double zeit,
                                               Vier& extra) {
    const float dt = dmSchritt(letzteZeit, zeit);
    takt.schritt(bass, zeit);  // only its envelope is used
    const float a = std::exp(-dt / 0.2f);
    const float fallen = 0.35f * dt;
    std::array<float, 64> d{};
    for (size_t i = 0; i < 32; ++i) {
        // At 1/30 s `a` is 0.85, so a bar at 0.8 over a silent band drops to 0.68.
        wert[i] = std::max(dmPegel(baender[i]), wert[i] * a);
        // Uses the bar just updated, so a mark never lies below its bar; it sinks by 0.0117 in
        // 1/30 s.
        spitze[i] = std::max(wert[i], spitze[i] - fallen);
        d[i] = wert[i];
        // Band 5 fills slots 5 and 37.
        d[32 + i] = spitze[i];
    }
    extra = {0.0f, takt.huelle, static_cast<float>(form), static_cast<float>(farbe)};
    return d;
}

void DmSpektrumKrone::rendern(EffektSchritt& s) {
    Vier extra{};
    const auto d = schritt(dmBaender(s.bibliothek.tonDetails(), s.u), s.u.bass, static_cast<double>(s.u.zeit), extra);
    dmZeichnen(s, "dmKrone", {&s.eingang}, &daten_, d, extra);
}
