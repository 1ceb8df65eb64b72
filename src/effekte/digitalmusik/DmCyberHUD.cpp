/*
 * Feeds the display pass with held band levels, a colour and a rotation angle. `schritt` advances
 * this state by the time since the last frame and fills both the value list and `extra`; `rendern`
 * supplies the bands and sends the result through `daten_`.
 */
#include "DmCyberHUD.h"

#include <algorithm>
#include <cmath>

#include "NativeBildeffekte.h"
#include "digitalmusik_shader.h"

DmCyberHUD::DmCyberHUD()
    : DmEffekt("Cyber-HUD",
               {{"farbe", {"Cyan", "Grün", "Orange"}}, {"elemente", {"Alles", "Nur Scanlines", "Nur HUD"}}}) {}

const Shadertext& DmCyberHUD::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmHud};
    return t;
}

int* DmCyberHUD::optionsFeld(const std::string& k) {
    if (k == "farbe") return &farbe;
    if (k == "elemente") return &elemente;
    return nullptr;
}

void DmCyberHUD::aktivieren() {
    takt.zuruecksetzen();
    wert.fill(0.0f);
    winkel = 0.0f;
    pegel = 0.0f;
    letzteZeit = -1.0;
}

std::array<float, 3> DmCyberHUD::hudFarbe(int f) {
    if (f == 1) return {0.35f, 1.0f, 0.5f};
    if (f == 2) return {1.0f, 0.6f, 0.15f};
    return {0.25f, 0.95f, 1.0f};
}

std::array<float, 36> DmCyberHUD::schritt(const std::array<float, 32>& baender, const EffektUniforms& u, Vier& extra) {
    const double zeit = static_cast<double>(u.zeit);
    const float dt = dmSchritt(letzteZeit, zeit);
    // Has to run before `huelle` is read below, or the angle and the pass would use the previous
    // frame's envelope.
    takt.schritt(u.bass, zeit);
    const float a = std::exp(-dt / 0.15f);
    std::array<float, 36> d{};
    for (size_t i = 0; i < 32; ++i) {
        // Rises at once and falls slowly: without new input a band drops to about 37 % after 0.15
        // s, the level below after 0.3 s.
        wert[i] = std::max(dmPegel(baender[i]), wert[i] * a);
        d[i] = wert[i];
    }
    pegel = std::max(dmPegel(u.pegel), pegel * std::exp(-dt / 0.3f));
    // A non-finite mid band would stop the ticks for good: it counts as 0.
    const float mitte = std::isfinite(u.mitte) ? u.mitte : 0.0f;
    // Summed up per frame, so a change in the music alters the speed without making the marks
    // jump.
    winkel += 4.0f * dt * takt.huelle + (2.5f * mitte + 0.4f) * dt;
    const auto f = hudFarbe(farbe);
    d[32] = f[0];
    d[33] = f[1];
    d[34] = f[2];
    extra = {winkel, takt.huelle, static_cast<float>(elemente), pegel};
    return d;
}

void DmCyberHUD::rendern(EffektSchritt& s) {
    Vier extra{};
    const auto d = schritt(dmBaender(s.bibliothek.tonDetails(), s.u), s.u, extra);
    dmZeichnen(s, "dmHud", {&s.eingang}, &daten_, d, extra);
}
