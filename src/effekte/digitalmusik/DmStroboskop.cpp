/*
 * Flashes the picture on beats, within a rate limit. Each frame `schritt` steps the beat follower,
 * asks the limiter and works out the strength from the time since `blitzStart`; `rendern` draws
 * with it, or copies the input at zero. The rate lives in `waechter` alone, which is why "grenze"
 * has no index field.
 */
#include "DmStroboskop.h"

#include <algorithm>

#include "DmDurchgang.h"
#include "digitalmusik_shader.h"

DmStroboskop::DmStroboskop()
    : DmEffekt("Stroboskop", {{"art", {"Weißblitz", "Farbblitz", "Negativ", "Schwarz-Schnitt"}},
                              {"grenze", {"3 pro Sekunde", "2 pro Sekunde", "1 pro Sekunde"}},
                              {"helligkeit", {"Mittel", "Sanft", "Hell"}}}) {}

const Shadertext& DmStroboskop::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmStrobo};
    return t;
}

int* DmStroboskop::optionsFeld(const std::string& k) {
    if (k == "art") return &art;
    if (k == "helligkeit") return &helligkeit;
    return nullptr;
}

void DmStroboskop::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "grenze") {
        // Index 0 gives 3 flashes a second and index 2 gives 1; an unknown value counts as index
        // 0.
        const int i = dmWahl(optionen(), schluessel, wert);
        waechter = DmBlitzWaechter(std::clamp<int64_t>(3 - i, 1, 3));
        return;
    }
    DmEffekt::option(schluessel, wert);
}

void DmStroboskop::aktivieren() {
    takt.zuruecksetzen();
    // A new limiter with the old one's rate, so the chosen option outlives the reset.
    waechter = DmBlitzWaechter(std::clamp<int64_t>(waechter.maxProSekunde(), 1, 3));
    blitzStart = -10.0;
    blitzNummer = 0;
}

float DmStroboskop::helligkeitsFaktor(int h) { return h == 1 ? 0.4f : (h == 2 ? 0.85f : 0.7f); }

float DmStroboskop::huelle(double d) {
    if (d >= 0.0 && d < 0.04) return 1.0f;
    // At 0.08 s the strength is 1 - 0.04 / 0.08 = 0.5.
    if (d >= 0.04 && d < 0.12) return static_cast<float>(1.0 - (d - 0.04) / 0.08);
    return 0.0f;
}

float DmStroboskop::schritt(float bass, double t) {
    // The follower must step in each frame, so it stands first. A beat the limiter refuses is
    // dropped, not delayed.
    if (takt.schritt(bass, t) && waechter.darf(t)) {
        waechter.blitz(t);
        blitzStart = t;
        ++blitzNummer;
    }
    return huelle(t - blitzStart) * helligkeitsFaktor(helligkeit);
}

void DmStroboskop::rendern(EffektSchritt& s) {
    const float e = schritt(s.u.bass, static_cast<double>(s.u.zeit));
    if (e <= 0.0f) {
        s.kopieren(s.eingang, s.ziel);
        return;
    }
    dmZeichnen(s, "dmStrobo", {&s.eingang}, nullptr, {},
               Vier{e, static_cast<float>(art), static_cast<float>(blitzNummer), 0.0f});
}
