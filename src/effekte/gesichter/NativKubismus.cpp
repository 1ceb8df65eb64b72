/*
 * Rearranges eyes, nose and mouth like a cubist portrait, stepping through five arrangements of
 * three seconds each. anordnung blends the previous arrangement into the current one, facetten
 * turns each displaced part into a record with its home ellipse and an inverse affine map, and
 * abschnitt uploads these records, blurs the picture where they need it and runs one drawing pass.
 * The part names link the tables, the blended result and the ellipses, so a name must be spelled
 * alike in all of them.
 */
#include "NativKubismus.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GesichtsShader.h"
#include "gesichter_shader.h"

using Platz = NativKubismus::SIMD5Float;

// This order, not the sorted order of the maps, decides the order of the facet records.
const std::vector<std::string> NativKubismus::teile{"left_eye", "right_eye", "nose", "mouth"};

// Values are sideways and downward shift in face widths, rotation in degrees, scale and mirror
// flag. The first arrangement is empty, so its parts take the default placement. Its length must
// stay five, because anordnung wraps its index at five.
const std::vector<NativKubismus::Teile> NativKubismus::anordnungen{
    {},
    {{"left_eye", Platz{-0.04f, -0.06f, -18.0f, 1.35f, 0.0f}},
     {"right_eye", Platz{0.05f, 0.05f, 25.0f, 0.85f, 0.0f}},
     {"nose", Platz{0.06f, 0.0f, 90.0f, 1.1f, 1.0f}},
     {"mouth", Platz{-0.05f, 0.03f, -12.0f, 1.25f, 0.0f}}},
    {{"left_eye", Platz{0.12f, 0.2f, 0.0f, 1.1f, 1.0f}},
     {"right_eye", Platz{-0.02f, -0.08f, -35.0f, 1.5f, 0.0f}},
     {"nose", Platz{-0.08f, 0.02f, -20.0f, 1.3f, 0.0f}},
     {"mouth", Platz{0.07f, -0.02f, 20.0f, 0.9f, 1.0f}}},
    {{"left_eye", Platz{0.0f, 0.05f, 90.0f, 1.2f, 0.0f}},
     {"right_eye", Platz{0.03f, 0.0f, 0.0f, 1.0f, 0.0f}},
     {"nose", Platz{0.1f, -0.05f, 180.0f, 1.2f, 0.0f}},
     {"mouth", Platz{-0.08f, 0.06f, -30.0f, 1.4f, 0.0f}}},
    {{"left_eye", Platz{-0.06f, 0.1f, 15.0f, 1.6f, 0.0f}},
     {"right_eye", Platz{0.1f, -0.1f, 10.0f, 0.8f, 1.0f}},
     {"nose", Platz{0.0f, 0.04f, 60.0f, 1.0f, 1.0f}},
     {"mouth", Platz{0.0f, 0.02f, 180.0f, 1.2f, 0.0f}}},
};

// Belongs index by index to anordnungen; abschnitt passes on at most two angles of an entry.
const std::vector<std::vector<float>> NativKubismus::flaechenWinkel{{}, {80, -20}, {60, 150}, {100, 10}, {30, 120}};

const Shadertext& NativKubismus::shader() const {
    static const Shadertext t = GesichtsShader::text("kub", {&shader::gesichter::kub_bild});
    return t;
}

// Finds the three-second slot, then eases from the slot before it during the first 0.8 s and rests
// for the remaining 2.2 s. At t = 3.4 the slot is 1, h is 0.4 and x is 0.5, so the result lies
// halfway between arrangements 0 and 1.
NativKubismus::Anordnung NativKubismus::anordnung(double t) {
    const double m = std::floor(t / 3.0);
    // Reducing as a double first keeps the conversion to int in range for large times; the second
    // wrap handles negative ones: t = -1 gives slot -1 and index 4.
    const int i = ((static_cast<int>(std::fmod(m, 5.0)) % 5) + 5) % 5;
    const double h = t - 3.0 * m;
    const double x = std::clamp(h / 0.8, 0.0, 1.0);
    // Smoothstep: it starts and ends with zero slope, so parts neither jerk off nor stop abruptly.
    const float mix = h < 0.8 ? static_cast<float>(x * x * (3.0 - 2.0 * x)) : 1.0f;
    // Adding 4 modulo 5 is the previous index without going negative: index 0 comes from 4.
    const int j = (i + 4) % 5;
    const auto platz = [](const Teile& t, const std::string& k) {
        const auto it = t.find(k);
        return it == t.end() ? Platz{} : it->second;
    };
    Anordnung a;
    for (const std::string& k : teile) {
        const Platz P = platz(anordnungen[static_cast<size_t>(j)], k), Q = platz(anordnungen[static_cast<size_t>(i)], k);
        // The mirror flag is blended too, but facetten compares it with 0.5, so a part flips at
        // once in the middle of the change.
        a.teile[k] = Platz{P.du + (Q.du - P.du) * mix, P.dv + (Q.dv - P.dv) * mix, P.rot + (Q.rot - P.rot) * mix,
                           P.massstab + (Q.massstab - P.massstab) * mix, P.spiegeln + (Q.spiegeln - P.spiegeln) * mix};
    }
    a.a = flaechenWinkel[static_cast<size_t>(j)];
    a.b = flaechenWinkel[static_cast<size_t>(i)];
    a.mix = mix;
    return a;
}

// Writes 16 floats per displaced part and counts them in anzahl. The stored matrix leads from a
// target pixel back to its source, as a pass that fills target pixels needs. Coordinates are those
// of g.punkte.
std::vector<float> NativKubismus::facetten(const GesichtsGeometrie& g, const Teile& platzierung, int& anzahl) {
    const std::vector<Punkt>& p = g.punkte;
    const float E = g.augenAbstand;
    struct Bereich {
        Punkt c;
        float ha, hb;
    };
    std::map<std::string, Bereich> bereiche;
    // Each region has a centre and two half-axes measured from the eye distance: at 100 pixels an
    // eye gets 42 by 26.
    bereiche["left_eye"] = {p[GesichtsPunkte::kLinkesAuge], 0.42f * E, 0.26f * E};
    bereiche["right_eye"] = {p[GesichtsPunkte::kRechtesAuge], 0.42f * E, 0.26f * E};
    const Punkt M = (p[GesichtsPunkte::kLinkesAuge] + p[GesichtsPunkte::kRechtesAuge]) / 2.0f;
    const Punkt d = p[GesichtsPunkte::kNase] - M;
    // The centre lies 60 % of the way from between the eyes to the nose. The lower bound keeps the
    // region tall enough when that distance becomes short.
    bereiche["nose"] = {M + 0.6f * d, 0.24f * E, 0.75f * std::max(laenge(d), 0.3f * E)};
    const float mw = laenge(p[GesichtsPunkte::kMundRechts] - p[GesichtsPunkte::kMundLinks]);
    // The height has a floor from the eye distance: with a mouth 40 wide and eyes 100 apart, 16
    // replaces 12.8.
    bereiche["mouth"] = {p[GesichtsPunkte::kMund], 0.72f * mw, std::max(0.32f * mw, 0.16f * E)};

    // Reflection across the face's vertical axis.
    const double ang = g.winkel * std::numbers::pi / 180.0;
    const double ca = std::cos(ang), sa = std::sin(ang);
    // Identity minus twice the outer product of (ca, sa), which swaps the face's left and right.
    // At angle 0 it is (-1, 0; 0, 1).
    const double R[2][2] = {{1 - 2 * ca * ca, -2 * sa * ca}, {-2 * sa * ca, 1 - 2 * sa * sa}};

    std::vector<float> f;
    anzahl = 0;
    for (const std::string& k : teile) {
        const auto it = platzierung.find(k);
        const Platz pl = it == platzierung.end() ? Platz{} : it->second;
        // Sums how far the part departs from its normal place, a quarter turn counting as 1. The
        // left eye of arrangement 1 has 0.04 + 0.06 + 0.2 + 0.35 = 0.65. Parts below 0.005 get no
        // facet.
        const double menge = std::abs(pl.du) + std::abs(pl.dv) + std::abs(pl.rot) / 90.0 +
                             std::abs(pl.massstab - 1.0) + pl.spiegeln;
        if (menge < 0.005) continue;
        const Bereich& b = bereiche[k];
        const double cx = b.c.x, cy = b.c.y;
        const double w = -pl.rot * std::numbers::pi / 180.0;
        const double al = pl.massstab * std::cos(w), be = pl.massstab * std::sin(w);
        double L[2][2] = {{al, be}, {-be, al}};
        // Chosen so that the region's centre maps to itself; rotation and scale therefore do not
        // move the part.
        double tx = (1 - al) * cx - be * cy, ty = be * cx + (1 - al) * cy;
        if (pl.spiegeln > 0.5) {
            // L times R mirrors first and then rotates and scales. The offset has to be derived
            // again, since the old one fixed the centre only for the unmirrored matrix.
            const double LR[2][2] = {{L[0][0] * R[0][0] + L[0][1] * R[1][0], L[0][0] * R[0][1] + L[0][1] * R[1][1]},
                                     {L[1][0] * R[0][0] + L[1][1] * R[1][0], L[1][0] * R[0][1] + L[1][1] * R[1][1]}};
            std::copy(&LR[0][0], &LR[0][0] + 4, &L[0][0]);
            tx = cx - (L[0][0] * cx + L[0][1] * cy);
            ty = cy - (L[1][0] * cx + L[1][1] * cy);
        }
        // The shift follows the face's own axes, so it turns with the head: 0.05 at a width of 200
        // moves the part 10 pixels.
        tx += pl.du * g.breite * g.achse.x + pl.dv * g.breite * g.unten.x;
        ty += pl.du * g.breite * g.achse.y + pl.dv * g.breite * g.unten.y;
        const double det = L[0][0] * L[1][1] - L[0][1] * L[1][0];
        if (!(std::abs(det) > 1e-12)) continue;
        // Inverts the map. For scale 2 about x = 100 the forward offset is -100, the inverse
        // factor 0.5 and m2 = 50, so target 120 reads from 110.
        const double i00 = L[1][1] / det, i01 = -L[0][1] / det, i10 = -L[1][0] / det, i11 = L[0][0] / det;
        const double m2 = -(i00 * tx + i01 * ty), m5 = -(i10 * tx + i11 * ty);
        // The seventh value is the facet's strength, which reaches 1 once menge is a third, so a
        // facet grows in gradually. Only the stored centre is rounded; the matrix uses the exact
        // one.
        f.insert(f.end(), {std::nearbyint(b.c.x), std::nearbyint(b.c.y), b.ha, b.hb, static_cast<float>(ca),
                           static_cast<float>(sa), static_cast<float>(std::clamp(3.0 * menge, 0.0, 1.0)), 0.0f,
                           static_cast<float>(i00), static_cast<float>(i01), static_cast<float>(m2),
                           static_cast<float>(i10), static_cast<float>(i11), static_cast<float>(m5), 0.0f, 0.0f});
        ++anzahl;
    }
    // One zero record keeps the buffer from having size 0; anzahl stays 0.
    if (f.empty()) f.assign(16, 0.0f);
    return f;
}

bool NativKubismus::abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                              double t) {
    const Anordnung an = anordnung(t);
    float m = 0.0f;
    for (const auto& [k, p] : an.teile) m = std::max({m, std::abs(p.du), std::abs(p.dv), std::abs(p.rot)});
    if (4.0f * m <= 0.01f && an.a.empty() && an.b.empty()) return false;
    Textur* kl = klein();
    if (!kl || punkte.size() < static_cast<size_t>(GesichtsPunkte::anzahl)) return false;
    const GesichtsGeometrie geo(punkte);
    const float dicke = std::max(1.0f, std::nearbyint(0.008f * geo.breite));

    int anzahl = 0;
    const std::vector<float> f = facetten(geo, an.teile, anzahl);
    GDaten d = GDaten::aus(box, punkte);
    // The two weights sum to 1 and belong to the angle sets of the previous and current
    // arrangement in the next two slots.
    d.p[0] = {1.0f - an.mix, an.mix, dicke, static_cast<float>(anzahl)};
    const auto winkel = [](const std::vector<float>& w) {
        return Vier{static_cast<float>(w.size()), w.size() > 0 ? w[0] : 0.0f, w.size() > 1 ? w[1] : 0.0f, 0.0f};
    };
    d.p[1] = winkel(an.a);
    d.p[2] = winkel(an.b);

    Textur* Bl = textur("Bl");
    Textur* hilf = textur("hilf");
    Textur* bild = textur("bild");
    Textur* alpha = textur("alpha");
    Puffer daten = d.puffer();
    Puffer fac = Puffer::erzeugen(f.size() * sizeof(float));
    if (!Bl || !hilf || !bild || !alpha || !daten || !fac) return false;
    fac.schreiben(f.data(), f.size() * sizeof(float));
    // The blurred picture is read only inside the facets' home ellipses: blur
    // just their bounding box (the same values there), and nothing without facets.
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    // Starts as an inverted box, so without facets it stays empty and the blur below is skipped.
    int x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int i = 0; i < anzahl; ++i) {
        const float* r = f.data() + 16 * i;
        // The longer half-axis covers the ellipse at any face angle. Centre 100 with half-axes 42
        // and 26 gives the columns from 57 up to, but not including, 144.
        const float weit = std::max(r[2], r[3]) + 1.0f;
        x0 = std::min(x0, static_cast<int>(std::floor(std::clamp(r[0] - weit, 0.0f, static_cast<float>(w)))));
        y0 = std::min(y0, static_cast<int>(std::floor(std::clamp(r[1] - weit, 0.0f, static_cast<float>(h)))));
        x1 = std::max(x1, static_cast<int>(std::ceil(std::clamp(r[0] + weit + 1.0f, 0.0f, static_cast<float>(w)))));
        y1 = std::max(y1, static_cast<int>(std::ceil(std::clamp(r[1] + weit + 1.0f, 0.0f, static_cast<float>(h)))));
    }
    if (x1 > x0 && y1 > y0)
        weich(s, *kl, *hilf, *Bl, d.box, std::max(0.06 * geo.breite, 2.0), false,
              std::array<int, 4>{x0, y0, x1 - x0, y1 - y0});
    s.rechnen(k("bild"), {kl, Bl, bild, alpha}, {&daten, &fac}, w, h);
    return true;
}
