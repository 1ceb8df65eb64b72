/*
 * Draws a scope screen whose trace outlives the frame that made it. Each frame the CPU scales the
 * last samples to points, one compute pass spreads them into hit counters, a second blends these
 * with the previous phosphor, and a draw pass lays the result over the input. The passes must keep
 * this order, since each reads what the one before wrote. `spitze`, the phosphor pair and `seite`
 * carry over between frames, and `aktivieren` resets them.
 */
#include "DmOszilloskop.h"

#include <algorithm>
#include <cmath>

#include "Gpuprotokoll.h"
#include "NativeBildeffekte.h"
#include "digitalmusik_shader.h"

DmOszilloskop::DmOszilloskop()
    : DmEffekt("Oszilloskop", {{"modus", {"XY (Lissajous)", "Goniometer", "Wellenform"}},
                               {"farbe", {"Grün", "Bernstein", "Blau"}},
                               {"lage", {"Mitte", "Ecke", "Vollbild"}},
                               {"nachleuchten", {"Mittel", "Kurz", "Lang"}}}) {}

const Shadertext& DmOszilloskop::shader() const {
    static const Shadertext t{&shader::digitalmusik::dmOszLeeren, &shader::digitalmusik::dmOszPunkte,
                              &shader::digitalmusik::dmOszNachleuchten, &shader::digitalmusik::dmOszBild};
    return t;
}

int* DmOszilloskop::optionsFeld(const std::string& k) {
    if (k == "modus") return &modus;
    if (k == "farbe") return &farbe;
    if (k == "lage") return &lage;
    if (k == "nachleuchten") return &nachleuchten;
    return nullptr;
}

void DmOszilloskop::option(const std::string& schluessel, const std::string& wert) {
    DmEffekt::option(schluessel, wert);
    if (schluessel == "lage") phosphor.clear();
}

void DmOszilloskop::aktivieren() {
    spitze = 0.05f;
    letzteZeit = -1.0;
    seite = 0;
    phosphor.clear();
}

DmOszilloskop::Flaeche DmOszilloskop::flaeche(int lage, int W, int H) {
    if (lage == 1) {
        // At 1920 x 1080 the side is 410 and the margin 43, so the square starts at (1467, 627).
        const int c = H * 38 / 100, m = H / 25;
        return {W - c - m, H - c - m, c, c};
    }
    if (lage == 2) return {0, 0, W, H};
    const int c = H * 72 / 100;
    return {(W - c) / 2, (H - c) / 2, c, c};
}

std::array<float, 3> DmOszilloskop::farbWerte(int f) {
    if (f == 1) return {1.0f, 0.7f, 0.2f};
    if (f == 2) return {0.4f, 0.75f, 1.0f};
    return {0.35f, 1.0f, 0.45f};
}

float DmOszilloskop::zeitkonstante(int n) { return n == 1 ? 0.05f : (n == 2 ? 0.4f : 0.12f); }

std::vector<float> DmOszilloskop::punkteBerechnen(const std::vector<float>& L, const std::vector<float>& R, float dt,
                                                  float A, size_t& anzahl) {
    const size_t n = std::min(L.size(), R.size());
    // Both channels are read from their ends, so lists of unequal length still pair their newest
    // samples.
    const size_t k = std::min<size_t>(n, kPunkte);
    anzahl = n;
    const auto wert = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    float o = 0.0f;
    for (size_t i = 0; i < k; ++i)
        o = std::max({o, std::abs(wert(L[L.size() - k + i])), std::abs(wert(R[R.size() - k + i]))});
    // Rises at once and falls with a time constant of 2 s. The floor of 0.02 holds the gain to
    // 42.5, so near silence is not blown up and the division below never meets zero.
    spitze = std::max(0.02f, std::max(o, std::exp(-0.5f * dt) * spitze));
    const float g = 0.85f / spitze;
    // For one sample `k - 1` would be a zero divisor, and for none it would wrap round as
    // `size_t`; two samples give 1 either way.
    const float D = n >= 3 ? static_cast<float>(k - 1) : 1.0f;
    std::vector<float> p(2 * k);
    for (size_t i = 0; i < k; ++i) {
        const float l = wert(L[L.size() - k + i]), r = wert(R[R.size() - k + i]);
        float x, y;
        if (modus == 1) {
            // A turn by 45 degrees: equal channels give x = 0, a vertical line. Dividing by the
            // aspect ratio `A` keeps the figure's proportions in a wide area.
            x = (l - r) * 0.7071f * g / A;
            y = (l + r) * 0.7071f * g;
        } else if (modus == 2) {
            x = static_cast<float>(i) / D * 1.9f - 0.95f;
            y = (l + r) * 0.5f * g;
        } else {
            x = l * g / A;
            y = r * g;
        }
        // Needed although the gain aims at 0.85: two equal channels at the peak give the
        // goniometer y = 2 x 0.7071 x 0.85 = 1.2.
        p[2 * i] = std::clamp(x, -1.0f, 1.0f);
        p[2 * i + 1] = std::clamp(y, -1.0f, 1.0f);
    }
    return p;
}

void DmOszilloskop::rendern(EffektSchritt& s) {
    const float dt = dmSchritt(letzteZeit, static_cast<double>(s.u.zeit));
    const Flaeche f = flaeche(lage, s.ziel.breite(), s.ziel.hoehe());
    const int b = std::max(1, f.b), h = std::max(1, f.h);

    if (phosphor.empty() || !phosphor.front().passt(b, h)) {
        phosphor.clear();
        for (int i = 0; i < 2; ++i) {
            Textur t = Textur::erzeugen({Texturformat::r16f, b, h});
            if (t) phosphor.push_back(std::move(t));
        }
        treffer = dmPuffer(4 * static_cast<size_t>(b) * static_cast<size_t>(h));
        if (phosphor.size() == 2 && treffer) {
            flaecheGemacht = f;
            treffer.fuellen(0);
            dmRechnen(s, "dmOszLeeren", {&phosphor[0]}, {}, b, h);
            dmRechnen(s, "dmOszLeeren", {&phosphor[1]}, {}, b, h);
        } else {
            // The empty list makes the next frame try again.
            phosphor.clear();
        }
    }
    if (punkte.empty()) {
        for (int i = 0; i < 3; ++i) {
            Puffer p = Puffer::erzeugen(8 * kPunkte);
            if (p) punkte.push_back(std::move(p));
        }
        if (punkte.size() != 3) punkte.clear();
    }
    if (phosphor.empty() || punkte.empty()) {
        if (!gemeldet_) Gpuprotokoll::schreibe("Oszilloskop: the screen textures or buffers cannot be made");
        gemeldet_ = true;
        s.durchreichen();
        return;
    }

    const TonDetails& ton = s.bibliothek.tonDetails();
    // Each buffer is rewritten only every third frame, which keeps the write away from points that
    // the last two frames may still be reading.
    pufferIndex = (pufferIndex + 1) % 3;
    Puffer& pp = punkte[static_cast<size_t>(pufferIndex)];
    size_t n = 0;
    const std::vector<float> p =
        punkteBerechnen(ton.links, ton.rechts, dt, static_cast<float>(b) / static_cast<float>(h), n);
    if (!p.empty()) pp.neuBeschreiben(p.data(), p.size() * sizeof(float));
    // Without this the hits of earlier frames would add up; lasting glow is left to the phosphor.
    treffer.fuellen(0);
    // A segment needs two points. The full 1024 points make 1023 segments and 24552 splat points.
    if (n >= 2) {
        const size_t k = p.size() / 2;
        const Vier extra{static_cast<float>(k), static_cast<float>(kSchritte), static_cast<float>(b),
                         static_cast<float>(h)};
        dmRechnen(s, "dmOszPunkte", {}, {&pp, &treffer}, kSchritte * static_cast<int>(k - 1), 1, extra);
    }
    // At 1/30 s and 0.12 s this is 0.76. The pass below also runs without samples, so an old trace
    // still fades.
    const float a = std::exp(-dt / zeitkonstante(nachleuchten));
    Textur& alt = phosphor[static_cast<size_t>(seite)];
    Textur& neu = phosphor[static_cast<size_t>(1 - seite)];
    dmRechnen(s, "dmOszNachleuchten", {&alt, &neu}, {&treffer}, b, h, Vier{a, 0.35f, 0.0f, 0.0f});
    // The texture just written becomes the source of the next frame; the reference `neu` still
    // names it for the draw below.
    seite = 1 - seite;
    const auto c = farbWerte(farbe);
    // (An area of zero side, in a frame under 2 pixels high, counts as 1 pixel.)
    const std::array<float, 8> d{static_cast<float>(f.x), static_cast<float>(f.y), static_cast<float>(b),
                                 static_cast<float>(h), c[0], c[1], c[2], lage == 2 ? 0.55f : 0.3f};
    dmZeichnen(s, "dmOszBild", {&s.eingang, &neu}, &daten_, d);
}
