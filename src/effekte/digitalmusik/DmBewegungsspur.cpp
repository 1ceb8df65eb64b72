/*
 * Keeps a fading trail of motion in two textures that swap roles every frame. `schritt` turns bass
 * and time into the pass parameters, then `rendern` computes the new trail from the input, the
 * previous input and the old trail, draws it, and stores the input for the next comparison.
 */
#include "DmBewegungsspur.h"

#include <cmath>

#include "DmDurchgang.h"
#include "Gpuprotokoll.h"
#include "digitalmusik_shader.h"

DmBewegungsspur::DmBewegungsspur()
    : DmEffekt("Bewegungsspur",
               {{"farbe", {"Regenbogen", "Neon", "Bildfarben"}}, {"laenge", {"Mittel", "Kurz", "Lang"}}}) {}

const Shadertext& DmBewegungsspur::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmSpurLeeren, &shader::digitalmusik::dmSpurRechnen,
                              &shader::digitalmusik::dmSpurBild};
    return t;
}

int* DmBewegungsspur::optionsFeld(const std::string& k) {
    if (k == "farbe") return &farbe;
    if (k == "laenge") return &laenge;
    return nullptr;
}

void DmBewegungsspur::aktivieren() {
    takt.zuruecksetzen();
    frisch = true;
    farbton = 0.0f;
    letzteZeit = -1.0;
}

float DmBewegungsspur::zeitkonstante(int l) { return l == 1 ? 0.18f : (l == 2 ? 1.1f : 0.45f); }

Vier DmBewegungsspur::schritt(float bass, double zeit) {
    const float dt = dmSchritt(letzteZeit, zeit);
    const bool neon = farbe == 1;
    // A beat jumps the phase by half a turn in neon mode and by 0.21 otherwise, where it also
    // drifts by 0.08 turns a second.
    if (takt.schritt(bass, zeit)) farbton += neon ? 0.5f : 0.21f;
    if (!neon) farbton += 0.08f * dt;
    // Exponential in dt, so the fade does not depend on the frame rate: 1/60 s at 0.45 s keeps
    // about 0.964.
    const float abklingen = std::exp(-dt / zeitkonstante(laenge));
    const float gewinn = 0.6f * takt.huelle + 0.9f * takt.glatt + 0.55f;
    return {abklingen, gewinn, static_cast<float>(farbe), farbton};
}

void DmBewegungsspur::rendern(EffektSchritt& s) {
    const int b = s.ziel.breite(), h = s.ziel.hoehe();
    const Vier extra = schritt(s.u.bass, static_cast<double>(s.u.zeit));
    if (!vorher.passt(b, h)) {
        vorher = s.gpu.zielTextur(b, h);
        spur[0] = Textur::erzeugen({Texturformat::rgba16f, b, h});
        spur[1] = Textur::erzeugen({Texturformat::rgba16f, b, h});
        // `vorher` stands for all three textures, so a missing trail texture empties it too and
        // the test below catches either failure.
        if (!spur[0] || !spur[1]) vorher = Textur();
        frisch = true;
    }
    if (!vorher) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Bewegungsspur: the trail textures cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }
    // Also taken after reactivation, when `vorher` and the trail still hold old pictures.
    if (frisch) {
        // The first frame shows no motion and an empty trail.
        s.kopieren(s.eingang, vorher);
        dmRechnen(s, "dmSpurLeeren", {&spur[0]}, {}, b, h);
        dmRechnen(s, "dmSpurLeeren", {&spur[1]}, {}, b, h);
        frisch = false;
    }
    Textur& alt = spur[static_cast<size_t>(seite)];
    // The pass reads one texture and writes the other, so it never overwrites the trail it is
    // reading.
    Textur& neu = spur[static_cast<size_t>(1 - seite)];
    dmRechnen(s, "dmSpurRechnen", {&s.eingang, &vorher, &alt, &neu}, {}, b, h, extra);
    seite = 1 - seite;
    dmZeichnen(s, "dmSpurBild", {&s.eingang, &neu});
    // Must come last: the compute pass above needs the frame before this one.
    s.kopieren(s.eingang, vorher);
}
