/*
 * Turns time, bass and 32 bands into row offsets and flash levels, then draws hex digits over the
 * input with them. `rendern` calls `schritt`, which carries the state from frame to frame, and
 * passes its list on with the glyph atlas. An emptied `versatz` is the signal to build new rows;
 * `aktivieren` and a change of density both use it.
 */
#include "DmHexStrom.h"

#include <cmath>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"
#include "digitalmusik_shader.h"

const std::string DmHexStrom::zeichensatz = "0123456789ABCDEF";

DmHexStrom::DmHexStrom()
    : DmEffekt("Hex-Strom", {{"farbe", {"Bildfarben", "Cyan", "Grün"}},
                             {"dichte", {"Mittel", "Locker", "Dicht"}},
                             {"bild", {"Mittel", "Hell", "Dunkel"}}}) {}

const Shadertext& DmHexStrom::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmHex};
    return t;
}

int* DmHexStrom::optionsFeld(const std::string& k) {
    if (k == "farbe") return &farbe;
    if (k == "dichte") return &dichte;
    if (k == "bild") return &bild;
    return nullptr;
}

void DmHexStrom::option(const std::string& schluessel, const std::string& wert) {
    DmEffekt::option(schluessel, wert);
    if (schluessel == "dichte") versatz.clear();
}

void DmHexStrom::aktivieren() {
    takt.zuruecksetzen();
    zufall.z = kSaat;
    versatz.clear();
    letzteZeit = -1.0;
}

int DmHexStrom::zeilenZahl(int d) { return d == 1 ? 30 : (d == 2 ? 68 : 45); }
float DmHexStrom::bildFaktor(int b) { return b == 1 ? 0.7f : (b == 2 ? 0.2f : 0.45f); }

std::vector<float> DmHexStrom::schritt(const std::array<float, 32>& baender, float bass, double zeit) {
    const float dt = dmSchritt(letzteZeit, zeit);
    const size_t n = static_cast<size_t>(zeilenZahl(dichte));
    // A new row count or an emptied list restarts the generator, so a density starts from the same
    // rows each time. The offsets are all drawn before the speeds; another order of draws would
    // give other rows.
    if (versatz.size() != n) {
        zufall.z = kSaat;
        versatz.resize(n);
        tempo.resize(n);
        for (size_t i = 0; i < n; ++i) versatz[i] = 300.0f * zufall.ziehen();
        for (size_t i = 0; i < n; ++i) {
            // From 1.5 up to 6 characters per second; odd rows are negated and run the other way.
            tempo[i] = 4.5f * zufall.ziehen() + 1.5f;
            if (i % 2 == 1) tempo[i] = -tempo[i];
        }
        blitz.assign(n, 0.0f);
    }
    const bool schlag = takt.schritt(bass, zeit);
    const float k = 2.5f * takt.glatt + 1.0f;
    const float a = std::exp(-dt / 0.15f);
    for (size_t i = 0; i < n; ++i) {
        versatz[i] += tempo[i] * dt * k;
        // The decay comes before the beat test, so a row hit in this frame goes out at the full 1.
        blitz[i] *= a;
        if (schlag && zufall.ziehen() < 0.3f) {
            blitz[i] = 1.0f;
            // A draw of 0.5 gives 2.5, cut to 2, so the row jumps 6 characters: a byte takes 3.
            const int j = static_cast<int>(3.0f * zufall.ziehen() + 1.0f);
            versatz[i] += 3.0f * static_cast<float>(j);
        }
        // Far offsets lose precision in the kernel: keep the place within a byte.
        if (std::abs(versatz[i]) > 3000.0f) versatz[i] = std::fmod(versatz[i], 3.0f);
    }
    std::vector<float> d;
    d.reserve(2 * n + 32);
    d.insert(d.end(), versatz.begin(), versatz.end());
    d.insert(d.end(), blitz.begin(), blitz.end());
    d.insert(d.end(), baender.begin(), baender.end());
    return d;
}

void DmHexStrom::rendern(EffektSchritt& s) {
    // Runs before the atlas check, so rows and beat follower keep time even in frames that are
    // passed through.
    const auto d = schritt(dmBaender(s.bibliothek.tonDetails(), s.u), s.u.bass, static_cast<double>(s.u.zeit));
    const Textur* atlas = atlas_.hol(DmGlyphen::atlas(zeichensatz, 12, 20));
    if (!atlas) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Hex-Strom: the glyph atlas cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }
    const float n = static_cast<float>(zeilenZahl(dichte));
    // 1080 pixels over 45 rows make rows 24 pixels high.
    const Vier extra{static_cast<float>(s.ziel.hoehe()) / n, n, bildFaktor(bild), static_cast<float>(farbe)};
    dmZeichnen(s, "dmHex", {&s.eingang, atlas}, &daten_, d, extra);
}
