/*
 * Ages or rejuvenates the face inside a crop and flashes a skull through it, driven by two time
 * tables. abschnitt looks up the age and flash strength for the loop time, measures eyes and mouth
 * in face coordinates and then chains compute passes whose results the last pass combines into
 * bild and alpha. falten turns the age into a flat list of polylines, which one of those passes
 * draws. The order of the passes matters: the warped picture A feeds the ageing passes, and the
 * blurs need their sources written first.
 */
#include "NativAlterung.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GesichtsShader.h"
#include "gesichter_shader.h"

// Neighbouring keys with equal values form plateaus: the age rests at 1 from 6 to 7.5 s and at -1
// from 11 to 12.5 s. The first and last values are both 0, so the loop closes without a jump.
const std::vector<std::pair<double, double>> NativAlterung::alterSchluessel{
    {0, 0}, {1, 0}, {6, 1}, {7.5, 1}, {11, -1}, {12.5, -1}, {13.5, 0}, {14, 0}};
// Both windows lie inside the plateau where the age is 1. Moved outside 6 to 7.5 s, a flash would
// appear over a partly aged face.
const std::vector<std::pair<double, double>> NativAlterung::blitze{{6.25, 6.45}, {6.8, 6.9}};

const Shadertext& NativAlterung::shader() const {
    static const Shadertext t =
        GesichtsShader::text("alt", {&shader::gesichter::alt_warp, &shader::gesichter::alt_hell,
                                     &shader::gesichter::alt_falten, &shader::gesichter::alt_knochen,
                                     &shader::gesichter::alt_pegel, &shader::gesichter::alt_bild});
    return t;
}

// Each window gives half a sine wave: 0 at its start, 1 in its middle and falling towards 0 at its
// end. For the first window t = 6.35 gives sin(pi * 0.1 / 0.2) = 1. The end is exclusive, and
// outside the windows the result is exactly 0, which abschnitt tests for.
double NativAlterung::blitz(double t) {
    for (const auto& [a, b] : blitze)
        if (a <= t && t < b) return std::sin(std::numbers::pi * (t - a) / (b - a));
    return 0.0;
}

// The result consists of four-float records: one header (line count, thickness), one record per
// line (first point record, point count, strength) and then the points of the lines in the same
// order. augen must hold two entries, in units of the face width. More lines appear as the age
// grows, since each kind has its own starting age.
std::vector<float> NativAlterung::falten(const GesichtsGeometrie& g, const std::vector<Punkt>& augen, double a) {
    struct Linie {
        std::vector<Punkt> ecken;
        double staerke;
    };
    std::vector<Linie> linien;
    // Gives n evenly spaced values including both ends; n must be at least 2, because the step
    // divides by n - 1.
    const auto lin = [](double von, double bis, int n) {
        std::vector<double> w(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) w[static_cast<size_t>(j)] = von + j * (bis - von) / (n - 1);
        return w;
    };
    const auto linie = [&](const std::vector<double>& us, const std::vector<double>& vs, double staerke) {
        // Lines that have not started yet are dropped here, so the line count varies with the age.
        // The negated test also rejects a strength that is not a number.
        if (!(staerke > 0.0)) return;
        Linie l{{}, staerke};
        for (size_t i = 0; i < us.size(); ++i) {
            const Punkt p = g.bild(static_cast<float>(us[i]), static_cast<float>(vs[i]));
            l.ecken.push_back({std::nearbyint(p.x), std::nearbyint(p.y)});
        }
        linien.push_back(std::move(l));
    };
    const auto klemm = [](double x) { return std::clamp(x, 0.0, 1.0); };
    const auto abbild = [](const std::vector<double>& t, auto f) {
        std::vector<double> r;
        for (double x : t) r.push_back(f(x));
        return r;
    };

    // Forehead.
    const double stirn[3] = {-0.29, -0.345, -0.4};
    for (int k = 0; k < 3; ++k) {
        const auto x = lin(-1, 1, 14);
        // The three forehead lines start at ages 0.15, 0.25 and 0.35 and reach full strength at
        // age 1. For k = 2 and age 0.675 the ramp is 0.325 / 0.65 = 0.5, so the strength is 0.5 *
        // 0.5 = 0.25.
        const double s0 = 0.15 + 0.1 * k;
        linie(abbild(x, [](double v) { return 0.24 * v; }),
              abbild(x, [&](double v) { return stirn[k] + 0.012 * std::sin(3 * v + k) - 0.03 * v * v; }),
              (0.9 - 0.2 * k) * klemm((a - s0) / (1 - s0)));
    }
    // Both sides, left (point 20) first.
    for (int s : {-1, 1}) {
        const Punkt E = augen[s > 0 ? 1 : 0];
        const double eu = E.x, ev = E.y;
        const auto t8 = lin(0, 1, 8), t10 = lin(-1, 1, 10);
        linie(abbild(t8, [&](double t) { return s * (0.035 + 0.01 * t); }),
              abbild(t8, [&](double t) { return -0.22 + 0.09 * t; }), 0.7 * klemm((a - 0.35) / 0.65));
        for (double c : {-0.35, 0.0, 0.35})
            linie(abbild(t8, [&](double t) { return eu + s * (0.1 + 0.07 * t); }),
                  abbild(t8, [&](double t) { return ev + 0.02 * c + 0.07 * (c + 0.1) * t; }),
                  0.6 * klemm((a - 0.45) / 0.55));
        linie(abbild(t10, [&](double t) { return eu + 0.07 * t; }),
              abbild(t10, [&](double t) { return ev + 0.065 + 0.025 * (1 - t * t); }), 0.8 * klemm((a - 0.25) / 0.75));
        linie(abbild(t10, [&](double t) { return eu + 0.06 * t; }),
              abbild(t10, [&](double t) { return ev + 0.1 + 0.02 * (1 - t * t); }), 0.5 * klemm((a - 0.55) / 0.45));
        // This ramp has no lower clamp; below age 0.1 it turns negative and linie discards the
        // line.
        linie(abbild(t8, [&](double t) { return s * (0.085 + 0.12 * std::pow(t, 1.3)); }),
              abbild(t8, [&](double t) { return 0.04 + 0.24 * t; }), std::min(1.0, (a - 0.1) / 0.9));
        linie(abbild(t8, [&](double t) { return s * (0.17 + 0.015 * t); }),
              abbild(t8, [&](double t) { return 0.28 + 0.14 * t; }), 0.8 * klemm((a - 0.4) / 0.6));
    }
    // Lips.
    for (double x : lin(-0.08, 0.08, 5)) linie({x, 1.1 * x}, {0.2, 0.235}, 0.5 * klemm((a - 0.6) / 0.4));

    const size_t n = linien.size();
    const float dicke = std::max(1.0f, std::nearbyint(0.012f * g.breite));
    std::vector<float> f{static_cast<float>(n), dicke, 0.0f, 0.0f};
    // Offsets count four-float records, not floats. At age 1 there are 24 lines, so the points
    // begin at record 25; the first forehead line has 14 points, so the second line's points begin
    // at 39.
    size_t erste = n + 1;
    for (const Linie& l : linien) {
        f.insert(f.end(), {static_cast<float>(erste), static_cast<float>(l.ecken.size()), static_cast<float>(l.staerke), 0.0f});
        erste += l.ecken.size();
    }
    for (const Linie& l : linien)
        for (const Punkt& p : l.ecken) f.insert(f.end(), {p.x, p.y, 0.0f, 0.0f});
    return f;
}

bool NativAlterung::abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                              double t) {
    const double alter = phase(t, alterSchluessel);
    const double blitzen = blitz(t);
    // The face is left alone around age 0, both at the loop's ends and when the age crosses zero
    // on its way to young.
    if (std::abs(alter) < 0.01 && blitzen <= 0.0) return false;
    Textur* kl = klein();
    if (!kl || punkte.size() < static_cast<size_t>(GesichtsPunkte::anzahl)) return false;

    const GesichtsGeometrie geo(punkte);
    // Inverse direction to g.bild: measures a point from the face centre along the face's own axes
    // and divides by the face width, so a turned or larger face gives comparable values.
    const auto gesicht = [&](Punkt p) {
        const Punkt e = p - geo.mitte;
        return Punkt{skalar(e, geo.achse) / geo.breite, skalar(e, geo.unten) / geo.breite};
    };
    const std::vector<Punkt> augen{gesicht(punkte[GesichtsPunkte::kLinkesAuge]),
                                   gesicht(punkte[GesichtsPunkte::kRechtesAuge])};
    float mundV = 0.0f;
    for (int i = 23; i <= 27; ++i) mundV += gesicht(punkte[static_cast<size_t>(i)]).y;
    mundV /= 5.0f;

    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const int hw = std::max(w / 2, 1), hh = std::max(h / 2, 1);
    // At least one pixel, otherwise whole pixels: a face 300 wide gives trunc(2.4) = 2.
    const float faltenVersatz = std::max(1.0f, std::trunc(0.008f * geo.breite));
    GDaten d = GDaten::aus(box, punkte);
    d.p[0] = {static_cast<float>(alter), static_cast<float>(blitzen), faltenVersatz, 0.0f};
    d.p[1] = {augen[0].x, augen[0].y, augen[1].x, augen[1].y};
    d.p[2] = {mundV, 0.0f, static_cast<float>(hw), static_cast<float>(hh)};
    Puffer daten = d.puffer();

    // The extra 1 keeps the half-size textures from becoming empty when a working side is 1.
    const int halbB = arbeit.first / 2 + 1, halbH = arbeit.second / 2 + 1;
    Textur* A = textur("A");
    Textur* hilf = textur("hilf");
    Textur* bild = textur("bild");
    Textur* alpha = textur("alpha");
    Textur* L = textur("L");
    Textur* Lb = textur("Lb");
    Textur* W = textur("W");
    Textur* Wb = textur("Wb");
    Textur* pegel = textur("pegel", std::nullopt, halbB, halbH);
    // All textures are required whatever the age, since the last pass binds Lb, Wb and pegel even
    // when no ageing or flash pass runs.
    if (!daten || !A || !hilf || !bild || !alpha || !L || !Lb || !W || !Wb || !pegel) return false;

    s.rechnen(k("warp"), {kl, A}, {&daten}, w, h);
    // A young face (negative age) needs neither the brightness nor the wrinkle passes; only the
    // warp and the last pass run for it.
    if (alter > 0.0) {
        s.rechnen(k("hell"), {A, L}, {&daten}, w, h);
        weich(s, *L, *hilf, *Lb, d.box, std::max(0.01 * geo.breite, 1.0), false);
        const std::vector<float> f = falten(geo, augen, alter);
        Puffer linien = Puffer::erzeugen(std::max<size_t>(f.size() * sizeof(float), 4));
        if (linien) {
            linien.schreiben(f.data(), f.size() * sizeof(float));
            s.rechnen(k("falten"), {W}, {&daten, &linien}, w, h);
        }
        weich(s, *W, *hilf, *Wb, d.box, std::max(0.009 * geo.breite, 0.8), false);
    }
    if (blitzen > 0.0) {
        std::vector<Punkt> halb;
        // Scales by the real size ratio rather than by 0.5, so the points match the rounded-down
        // crop: for w = 301, hw is 150 and the factor is 150 / 301.
        for (const Punkt& p : punkte)
            halb.push_back({p.x * static_cast<float>(hw) / static_cast<float>(w),
                            p.y * static_cast<float>(hh) / static_cast<float>(h)});
        GDaten dh = GDaten::aus({0, 0, hw, hh}, halb);
        const GesichtsGeometrie halbGeo(halb);
        Puffer halbDaten = dh.puffer();
        Textur* K = textur("K", std::nullopt, halbB, halbH);
        Textur* Kb = textur("Kb", std::nullopt, halbB, halbH);
        Textur* Kh = textur("Kh", std::nullopt, halbB, halbH);
        if (!halbDaten || !K || !Kb || !Kh) return false;
        // Takes both data buffers because it has the full-size crop as input but covers only hw by
        // hh pixels.
        s.rechnen(k("knochen"), {kl, K}, {&halbDaten, &daten}, hw, hh, d.box);
        weich(s, *K, *Kh, *Kb, dh.box, std::max(0.005 * halbGeo.breite, 0.6), false);
        s.rechnen(k("pegel"), {K, Kb, pegel}, {&halbDaten}, hw, hh);
    }
    s.rechnen(k("bild"), {A, Lb, Wb, pegel, bild, alpha}, {&daten}, w, h);
    return true;
}
