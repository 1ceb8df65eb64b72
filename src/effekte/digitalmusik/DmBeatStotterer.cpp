/*
 * Turns each rendered frame into either a live frame or a replayed one. `rendern` first makes sure
 * the ring of textures fits the target, then steps the beat follower and asks `planen` for the
 * decision; the GPU work afterwards only carries it out. `schreib`, `gefuellt` and `zeiten`
 * describe what the ring holds, while `schleife` and `schleifeBild` describe the loop being
 * played, and an empty `schleife` means live.
 */
#include "DmBeatStotterer.h"

#include <charconv>

#include "DmDurchgang.h"
#include "Gpuprotokoll.h"
#include "digitalmusik_shader.h"

DmBeatStotterer::DmBeatStotterer()
    : DmEffekt("Beat-Stotterer", {{"laenge", {"1/8 Takt", "1/16 Takt", "1/4 Takt"}},
                                  {"stil", {"RGB-Versatz", "Sauber", "Spiegeln"}},
                                  {"wiederholungen", {"4", "2", "8"}}}) {
    // A loop has at most kRing slots, so the inserts in `planen` never reallocate.
    schleife.reserve(kRing);
}

const Shadertext& DmBeatStotterer::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmStotter};
    return t;
}

int* DmBeatStotterer::optionsFeld(const std::string& k) {
    if (k == "laenge") return &laenge;
    if (k == "stil") return &stil;
    return nullptr;
}

int64_t DmBeatStotterer::wiederholungenAus(const std::string& wert) {
    // An optional sign, then digits only; a number beyond 64 bits gives 4 too.
    size_t i = (!wert.empty() && (wert[0] == '+' || wert[0] == '-')) ? 1 : 0;
    // Catches the empty text and a lone sign, so wert[0] may be read further down.
    if (i == wert.size()) return 4;
    for (size_t k = i; k < wert.size(); ++k)
        if (wert[k] < '0' || wert[k] > '9') return 4;
    if (wert[0] != '+') i = 0;  // from_chars reads a minus itself, but no plus
    int64_t n = 0;
    const auto [ende, fehler] = std::from_chars(wert.data() + i, wert.data() + wert.size(), n);
    if (fehler != std::errc() || ende != wert.data() + wert.size()) return 4;
    return n;
}

void DmBeatStotterer::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "wiederholungen") {
        // Kept as the number itself in a 64-bit field, so it bypasses the index lookup of
        // DmEffekt::option.
        wiederholungen = wiederholungenAus(wert);
        return;
    }
    DmEffekt::option(schluessel, wert);
}

void DmBeatStotterer::aktivieren() {
    // `zeiten` may keep old values here: with `gefuellt` at 0, `planen` reads only slots written
    // since.
    takt.zuruecksetzen();
    schreib = 0;
    gefuellt = 0;
    schleife.clear();
    schleifeBild = 0;
}

void DmBeatStotterer::ringLeeren() {
    zeiten.fill(0.0);
    schreib = 0;
    gefuellt = 0;
    schleife.clear();
    schleifeBild = 0;
}

double DmBeatStotterer::fenster(int l) { return l == 1 ? 0.125 : (l == 2 ? 0.5 : 0.25); }

DmBeatStotterer::Schritt DmBeatStotterer::planen(bool schlag, double t, float breite) {
    // A beat during a loop is ignored, even on the frame that ends it.
    if (schlag && gefuellt >= 2 && schleife.empty()) {
        const double w = fenster(laenge);
        const int m = std::min(gefuellt, kRing);
        for (int k = 1; k <= m; ++k) {
            // Walks back from the newest slot; the added kRing keeps the index positive: schreib 0
            // and k 1 give -1, then 15.
            const int platz = ((schreib - k) % kRing + kRing) % kRing;
            // A loop holds at least two frames, then only those of the window.
            if (schleife.size() >= 2 && t - zeiten[static_cast<size_t>(platz)] > w) break;
            schleife.insert(schleife.begin(), platz);
        }
        schleifeBild = 0;
    }
    if (!schleife.empty()) {
        const int64_t L = static_cast<int64_t>(schleife.size());
        const int64_t rep = schleifeBild / L, pos = schleifeBild % L;
        // A count below 1 fails at once, so the beat's frame is recorded as live.
        if (rep < wiederholungen) {
            const float b = pos == 0 ? 1.0f : (pos == 1 ? 0.4f : 0.0f);
            // With a width of 1920 the split is 19.2 on a repetition's first frame and 7.68 from
            // its third on.
            const float versatz = stil == 0 ? (0.006f * b + 0.004f) * breite : 0.0f;
            const float spiegel = (stil == 2 && rep % 2 == 1) ? 1.0f : 0.0f;
            ++schleifeBild;
            return {true, schleife[static_cast<size_t>(pos)], {versatz, b * takt.huelle, spiegel, 0.0f}};
        }
        // The loop is over, and this same frame already goes on as live.
        schleife.clear();
    }
    Schritt live;
    live.platz = schreib;
    zeiten[static_cast<size_t>(schreib)] = t;
    schreib = (schreib + 1) % kRing;
    gefuellt = std::min(gefuellt + 1, kRing);
    return live;
}

void DmBeatStotterer::rendern(EffektSchritt& s) {
    const double t = static_cast<double>(s.u.zeit);
    if (ring.empty() || !ring.front().passt(s.ziel)) {
        ring.clear();
        for (int i = 0; i < kRing; ++i) {
            Textur r = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
            if (!r) break;
            ring.push_back(std::move(r));
        }
        // A partial ring is dropped, because `planen` may name any of the 16 slots; the next frame
        // tries again.
        if (ring.size() != static_cast<size_t>(kRing)) ring.clear();
        ringLeeren();
    }
    // Stepped before the ring check, so the follower keeps time even when no ring exists.
    const bool schlag = takt.schritt(s.u.bass, t);
    if (ring.empty()) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Beat-Stotterer: the frame ring cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }
    const Schritt st = planen(schlag, t, static_cast<float>(s.ziel.breite()));
    if (st.spielen) {
        dmZeichnen(s, "dmStotter", {&ring[static_cast<size_t>(st.platz)]}, nullptr, {}, st.extra);
        return;
    }
    s.kopieren(s.eingang, ring[static_cast<size_t>(st.platz)]);
    s.kopieren(s.eingang, s.ziel);
}
