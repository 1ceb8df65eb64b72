/*
 * Paints in three passes that depend on each other: a filter writes the painted colour at analysis
 * size, a second pass derives the relief at target size, and the output pass combines both. plan
 * supplies the numbers for each pass, while probenTabelle computes the filter's sample weights on
 * the CPU. Textures and the sample buffer are kept between frames.
 */
#include "NativOelgemaelde.h"

#include <algorithm>
#include <cmath>

#include "malerei_shader.h"

namespace {
struct Pinsel {
    float radius;   // analysis pixels at scale 1
    float relief;   // relief scale
};
constexpr std::array<Pinsel, 3> kPinsel{{{7.0f, 1.0f}, {4.5f, 0.7f}, {10.0f, 1.4f}}};
constexpr std::array<float, 3> kReliefStaerke{1.0f, 0.45f, 0.0f};

// The polynomial sector weights of the anisotropic Kuwahara filter.
std::array<float, 4> sektorGewichte(float x, float y) {
    // At the centre all four weights equal zeta squared, about 0.11; at (0, 0.44) only the first
    // is above 0, about 0.59.
    constexpr float zeta = 0.33f, eta = 3.8839333f;
    // Clamped before squaring, otherwise negative values would turn into positive weights.
    const auto q = [](float v) { return std::max(0.0f, v) * std::max(0.0f, v); };
    return {q(y + zeta - eta * x * x), q(-x + zeta - eta * y * y), q(-y + zeta - eta * x * x),
            q(x + zeta - eta * y * y)};
}
}  // namespace

NativOelgemaelde::Probentabelle NativOelgemaelde::probenTabelle() {
    struct Ring {
        float rho;
        int paare;
        float versatz;
    };
    constexpr Ring ringe[2] = {{0.42f, 4, 0.5f}, {0.88f, 8, 0.0f}};
    Probentabelle t{};
    size_t i = 0;
    for (const Ring& r : ringe)
        for (int j = 0; j < r.paare; ++j, ++i) {
            // The angles cover half a turn, because each entry also stands for its mirrored point.
            const float a = (static_cast<float>(j) + r.versatz) * 3.1415925f / static_cast<float>(r.paare);
            const float vx = 0.5f * r.rho * std::cos(a), vy = 0.5f * r.rho * std::sin(a);
            const auto w = sektorGewichte(vx, vy);
            // The same four sectors for the point turned by 45 degrees, which makes eight in all.
            const auto w2 = sektorGewichte(0.70710677f * (vx - vy), 0.70710677f * (vx + vy));
            float summe = 0.0f;
            for (int k = 0; k < 4; ++k) summe += w[k] + w2[k];
            // Dividing by the sum makes the eight weights share one Gaussian value; the last
            // factor is the sample's arc on its ring, 0.42 * 6.283 / 8 = 0.33 on the inner one.
            const float skala = std::exp(-3.125f * (vx * vx + vy * vy)) / std::max(summe, 0.000001f) * r.rho *
                                6.283185f / (2.0f * static_cast<float>(r.paare));
            t[3 * i] = Vier{vx, vy, 0.0f, 0.0f};
            // Mirroring a point swaps sectors 0 with 2 and 1 with 3, so the next record holds the
            // mirrored sample's weights in this same order.
            t[3 * i + 1] = Vier{w[0] * skala, w2[0] * skala, w[1] * skala, w2[1] * skala};
            t[3 * i + 2] = Vier{w[2] * skala, w2[2] * skala, w[3] * skala, w2[3] * skala};
        }
    return t;
}

NativOelgemaelde::Plan NativOelgemaelde::plan(int zielHoehe, int pinsel, int relief) {
    const float s = massstab(zielHoehe);
    const Pinsel& p = zeile(kPinsel, pinsel);
    const float k = zeile(kReliefStaerke, relief);
    const float radius = p.radius * s;
    return {s,
            1.2f * massstab5(s),
            radius,
            0.22f * radius,
            Vier{radius, 0.7f, 0.06f, static_cast<float>(kProbenPaare)},
            Vier{p.relief * s, 0.0f, 0.0f, 0.0f},
            Vier{k, s, 0.0f, 0.0f}};
}

NativOelgemaelde::NativOelgemaelde()
    : KmEffekt("Ölgemälde", {"pinsel", {"Mittel", "Fein", "Grob"}}, {"relief", {"Pastos", "Flach", "Glatt"}}, 4) {}

const Shadertext& NativOelgemaelde::shader() const {
    static const Shadertext t = NativKunstMalerei::mitAnalyse(
        {&shader::malerei::kmOelKuwahara, &shader::malerei::kmOelHoehe, &shader::malerei::kmOelAusgabe}, true);
    return t;
}

bool NativOelgemaelde::bild(EffektSchritt& s) {
    const Plan p = plan(s.ziel.hoehe(), stufe("pinsel"), stufe("relief"));
    KmAnalyse& a = analyse();
    if (!a.vorbereiten(s, true)) return false;
    const Textur* tensor = a.struktur(s, p.tensorSigma);
    // Made anew only when the analysis size changes.
    if (!gemalt_.passt(a.breite(), a.hoehe()))
        gemalt_ = Textur::erzeugen({Texturformat::rgba16f, a.breite(), a.hoehe()});
    if (!hoehe_.passt(s.ziel)) hoehe_ = Textur::erzeugen({Texturformat::rg16f, s.ziel.breite(), s.ziel.hoehe()});
    // The table depends on neither size nor options, so it is filled once; a failed buffer is
    // tried again next frame.
    if (!proben_) {
        const Probentabelle t = probenTabelle();
        proben_ = Puffer::erzeugen(sizeof(t));
        if (proben_) proben_.neuBeschreiben(t.data(), sizeof(t));
    }
    const Textur* glatt = a.gauss(s, *a.halb(), "glatt", Texturformat::bgra8, p.glattSigma);
    const Textur* kachel = a.rauschen(s);
    if (!tensor || !gemalt_ || !hoehe_ || !proben_ || !glatt || !kachel) return false;
    a.zeichnen(s, "kmOelKuwahara", &gemalt_, {glatt, tensor}, p.kuwahara, {&proben_});
    a.zeichnen(s, "kmOelHoehe", &hoehe_, {tensor, &gemalt_, kachel}, p.relief);
    ausgabe(s, "kmOelAusgabe", {&gemalt_, &hoehe_}, p.ausgabe);
    return true;
}
