/*
 * Turns the bass level into four numbers per frame (zoom, brightness, hue turn, saturation) and
 * hands them to a single draw pass. All four are built from the beat follower's state, so schritt
 * must run once per frame, before drawing.
 */
#include "DmBeatPuls.h"

#include <algorithm>

#include "DmDurchgang.h"
#include "digitalmusik_shader.h"

DmBeatPuls::DmBeatPuls()
    : DmEffekt("Beat-Puls", {{"art", {"Alles", "Zoom", "Helligkeit", "Farbe"}}, {"staerke", {"Mittel", "Sanft", "Stark"}}}) {}

const Shadertext& DmBeatPuls::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmPuls};
    return t;
}

int* DmBeatPuls::optionsFeld(const std::string& k) {
    if (k == "art") return &art;
    if (k == "staerke") return &staerke;
    return nullptr;
}

// The first beat after activation flips this to -1.
void DmBeatPuls::aktivieren() {
    takt.zuruecksetzen();
    richtung = 1.0f;
}

float DmBeatPuls::staerkeFaktor(int s) { return s == 1 ? 0.5f : (s == 2 ? 1.8f : 1.0f); }

Vier DmBeatPuls::schritt(float bass, double zeit) {
    if (takt.schritt(bass, zeit)) richtung = -richtung;
    const float h = takt.huelle, g = takt.glatt, a = staerkeFaktor(staerke);
    const bool alles = art == 0;
    // On a full hit with h = 1, g = 0 and the strong factor 1.8, the zoom is 1.126. Parts not
    // chosen stay neutral: 1 for zoom, 0 for the rest.
    const float zoom = (alles || art == 1) ? 1.0f + a * (0.07f * h + 0.025f * g) : 1.0f;
    const float hell = (alles || art == 2) ? a * (0.32f * h + 0.06f * g) : 0.0f;
    const float dreh = (alles || art == 3) ? richtung * std::min(0.2f * a, 0.4363323f) * h : 0.0f;
    // The colour-only mode saturates more than the combined one, 0.6 against 0.25.
    const float satt = alles ? a * 0.25f * h : (art == 3 ? a * 0.6f * h : 0.0f);
    return {zoom, hell, dreh, satt};
}

void DmBeatPuls::rendern(EffektSchritt& s) {
    const Vier extra = schritt(s.u.bass, static_cast<double>(s.u.zeit));
    dmZeichnen(s, "dmPuls", {&s.eingang}, nullptr, {}, extra);
}
