/*
 * Turns the face in a crop into a hologram with a wire mesh whose triangles can burst apart. netz
 * builds the mesh once from the template face and stores each mesh point as weights in a template
 * triangle, so abschnitt can carry the mesh to the present face by weighting its points.
 * drahtPuffer then packs the moved triangles into a buffer for the wire pass, while a histogram
 * pass and a table pass prepare the tones for the last pass. Flicker and glitches draw from one
 * generator held by the object, so the order of draws decides the picture.
 */
#include "NativHologramm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "Delaunay.h"
#include "GesichtsShader.h"
#include "gesichter_shader.h"

// The scan stays at 1 from 2.5 to 10 s, which encloses the whole burst below (5 to 8.5 s).
// Shortening this plateau would let triangles fly while the face is only partly covered.
const std::vector<std::pair<double, double>> NativHologramm::scanSchluessel{{0, 0},  {1, 0},    {2.5, 1},
                                                                            {10, 1}, {11.5, 0}, {12, 0}};
const std::vector<std::pair<double, double>> NativHologramm::explosionSchluessel{{0, 0}, {5, 0},   {6.5, 1},
                                                                                 {7, 1}, {8.5, 0}, {12, 0}};

const Shadertext& NativHologramm::shader() const {
    static const Shadertext t =
        GesichtsShader::text("holo", {&shader::gesichter::holo_hist, &shader::gesichter::holo_lut,
                                      &shader::gesichter::holo_draht, &shader::gesichter::holo_bild});
    return t;
}

namespace {

// The step added to the state for each number; the mesh seed below is a multiple of it.
constexpr uint64_t kGold = 0x9E3779B97F4A7C15ull;

// SplitMix64: one uniform number in [0, 1) per step.
struct SplitMix {
    uint64_t zustand;
    double gleich() {
        zustand += kGold;
        uint64_t z = zustand;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 53 bits, which a double holds exactly; the largest result is 1 - 2^-53, so
        // 1 is never returned.
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
};

// Collects candidate points, keeps those inside the template that are not crowded, and
// triangulates them. Candidates come in the order outline, grid, inner face points, and an earlier
// one wins over a later one too close to it; reordering them changes the mesh.
NativHologramm::Netz netzBauen() {
    using std::size_t;
    const std::vector<Punkt>& v = GesichtsPunkte::vorlage();
    const std::vector<Dreieck>& vd = GesichtsPunkte::vorlageDreiecke();
    Punkt c{};
    for (int i = 0; i < 20; ++i) c += v[static_cast<size_t>(i)];
    c = c / 20.0f;

    std::vector<Punkt> kandidaten;
    for (int i = 0; i < 20; ++i) {
        const Punkt a = v[static_cast<size_t>(i)], b = v[static_cast<size_t>((i + 1) % 20)];
        // Outline corners and edge midpoints are pulled 0.5 % towards the centre, which keeps them
        // off the very border when they are tested against the template triangles.
        kandidaten.push_back(c + 0.995f * (a - c));
        kandidaten.push_back(c + 0.995f * ((a + b) / 2.0f - c));
    }
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const Punkt& p : v) {
        minX = std::min(minX, static_cast<double>(p.x));
        minY = std::min(minY, static_cast<double>(p.y));
        maxX = std::max(maxX, static_cast<double>(p.x));
        maxY = std::max(maxY, static_cast<double>(p.y));
    }
    // Eleven spacings span the face's width. Rows lie 0.87 spacings apart, close to half the
    // square root of 3, so with every other row shifted the grid triangles are nearly equilateral.
    const double D = (maxX - minX) / 11.0;
    const double y0 = minY + 0.5 * D;
    const int zeilen = static_cast<int>(std::ceil((maxY - y0) / (0.87 * D)));
    for (int k = 0; k < zeilen; ++k) {
        const double y = y0 + k * 0.87 * D;
        // Recovers the row number: the half-spacing start makes the quotient k + 0.57, far enough
        // from a whole number that rounding errors cannot change which rows are shifted.
        const int nummer = static_cast<int>(std::trunc((y - minY) / (0.87 * D)));
        const double x0 = (nummer % 2 == 1) ? minX + 0.5 * D : minX;
        const int spalten = static_cast<int>(std::ceil((maxX - x0) / D));
        for (int l = 0; l < spalten; ++l)
            kandidaten.push_back({static_cast<float>(x0 + l * D), static_cast<float>(y)});
    }
    for (int i = 20; i < 28; ++i) kandidaten.push_back(v[static_cast<size_t>(i)]);

    NativHologramm::Netz n;
    const auto kreuz = [](double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; };
    for (const Punkt& q : kandidaten) {
        for (const Dreieck& d : vd) {
            const Punkt p0 = v[static_cast<size_t>(d[0])], p1 = v[static_cast<size_t>(d[1])],
                        p2 = v[static_cast<size_t>(d[2])];
            const double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p2.x - p0.x, e2y = p2.y - p0.y;
            const double qx = q.x - p0.x, qy = q.y - p0.y;
            const double nenner = kreuz(e1x, e1y, e2x, e2y);
            // Solves q = p0 + a * e1 + b * e2 by cross products. The point is inside when a, b and
            // 1 - a - b are all non-negative.
            const double a = kreuz(qx, qy, e2x, e2y) / nenner;
            const double b = kreuz(e1x, e1y, qx, qy) / nenner;
            // The small tolerance accepts points lying on an edge. A triangle without area gives
            // infinities or not-a-number here and is skipped by the negated test.
            if (!(a >= -1e-6 && b >= -1e-6 && 1.0 - a - b >= -1e-6)) continue;
            // The first containing triangle; then the thinning against the survivors.
            bool weit = true;
            for (const Punkt& s : n.punkte)
                if (!(laenge(q - s) > 0.45 * D)) weit = false;
            if (weit) {
                n.punkte.push_back(q);
                n.vorlageDreieck.push_back(d);
                // The weights belong to the corners d[0], d[1] and d[2] in this order. The three
                // lists grow together, so one index serves them all.
                n.gewichte.push_back({static_cast<float>(1.0 - a - b), static_cast<float>(a), static_cast<float>(b)});
            }
            // Leaves the loop even if the point was thinned out, so a point on a shared edge is
            // not tried again with the neighbour. A candidate in no triangle is dropped.
            break;
        }
    }
    n.dreiecke = Delaunay::dreiecke(n.punkte);
    // The fixed seed gives the same burst motion in every run for the same mesh.
    SplitMix z{5 * kGold};
    for (size_t k = 0; k < n.dreiecke.size(); ++k) {
        // Six numbers per triangle, drawn in declaration order; adding or removing one shifts the
        // motion of all later triangles.
        const double u1 = z.gleich(), u2 = z.gleich(), u3 = z.gleich(), u4 = z.gleich(), u5 = z.gleich(),
                     u6 = z.gleich();
        n.drehung.push_back(static_cast<float>((2.0 * u1 - 1.0) * 1.5 * std::numbers::pi));
        // Box-Muller: two normally distributed values with standard deviation 0.25. The floor of
        // 1e-12 keeps the logarithm finite and limits each value to about 1.86.
        n.drift.push_back(
            {static_cast<float>(0.25 * std::sqrt(-2.0 * std::log(std::max(u2, 1e-12))) * std::cos(2.0 * std::numbers::pi * u3)),
             static_cast<float>(0.25 * std::sqrt(-2.0 * std::log(std::max(u4, 1e-12))) * std::cos(2.0 * std::numbers::pi * u5))});
        // Between 0.6 and 1.4. drahtPuffer multiplies the flight distance by it; the triangle
        // itself keeps its size.
        n.groesse.push_back(static_cast<float>(0.6 + 0.7999999999999999 * u6));
    }
    return n;
}

// Rounds to quarter pixels: 1.13 becomes 5 / 4 = 1.25.
float viertel(float v) { return std::nearbyint(4.0f * v) / 4.0f; }

}  // namespace

const NativHologramm::Netz& NativHologramm::netz() {
    static const Netz n = netzBauen();
    return n;
}

Vier NativHologramm::stoerung(int h, std::mt19937& zufall) {
    std::uniform_real_distribution<float> gleich(0.0f, 1.0f);
    // The first number is drawn even for an empty crop. The test of h must precede the next draw,
    // whose range 0 to h - 1 would be invalid for h = 0.
    if (!(gleich(zufall) < 0.08f) || h < 1) return Vier{};
    const int start = std::uniform_int_distribution<int>(0, h - 1)(zufall);
    // Cuts the band at the crop's end: with h = 100 and start 98 it would reach 102 and ends at
    // 100.
    const int ende = std::min(start + stoerLaenge(h), h);
    const int verschiebung = std::uniform_int_distribution<int>(0, 16)(zufall) - 8;
    return Vier{1.0f, static_cast<float>(start), static_cast<float>(ende), static_cast<float>(verschiebung)};
}

// Layout in four-float records: a header, two records per triangle (three corners and two zeros)
// and, only while the mesh is whole, one record per mesh point. q must have one entry per mesh
// point, in the mesh's order.
std::vector<float> NativHologramm::drahtPuffer(const std::vector<Punkt>& q, const GesichtsGeometrie& g,
                                               double burst) {
    const Netz& n = netz();
    const bool explodiert = burst > 0.001;
    std::vector<float> f{static_cast<float>(n.dreiecke.size()), explodiert ? 1.0f : 0.0f, 0.0f,
                         explodiert ? 0.0f : static_cast<float>(q.size())};
    const float b = static_cast<float>(std::pow(burst, 1.3));
    // Falls from about 0.6 at the start of the burst to 0.25 at its peak.
    if (explodiert) f[2] = (1.0f - b) * 0.35f + 0.25f;
    for (size_t k = 0; k < n.dreiecke.size(); ++k) {
        const Dreieck& d = n.dreiecke[k];
        Punkt e[3] = {q[static_cast<size_t>(d[0])], q[static_cast<size_t>(d[1])], q[static_cast<size_t>(d[2])]};
        if (explodiert) {
            const Punkt c = (e[0] + e[1] + e[2]) / 3.0f;
            const Punkt r = c - g.mitte;
            // The lower bound avoids dividing by zero when a triangle's centre sits on the face
            // centre.
            const Punkt nach = r / std::max(laenge(r), 0.001f);
            // The outward flight grows with b, the fall with b squared, so the fall sets in later.
            // At b = 1, width 200, factor 1 and no drift, a triangle moves 180 pixels outwards and
            // 50 down the face.
            const Punkt versatz = 0.9f * g.breite * n.groesse[k] * (nach + n.drift[k]) * b +
                                  0.25f * g.breite * b * b * g.unten;
            const float w = n.drehung[k] * b, cw = std::cos(w), sw = std::sin(w);
            for (Punkt& p : e) {
                // Turning about the triangle's own centre keeps the spin from adding to the
                // flight.
                const Punkt o = p - c;
                p = Punkt{cw * o.x - sw * o.y, sw * o.x + cw * o.y} + c + versatz;
            }
        }
        for (const Punkt& p : e) {
            f.push_back(viertel(p.x));
            f.push_back(viertel(p.y));
        }
        f.push_back(0.0f);
        f.push_back(0.0f);
    }
    if (!explodiert)
        for (const Punkt& p : q) f.insert(f.end(), {viertel(p.x), viertel(p.y), 0.0f, 0.0f});
    return f;
}

bool NativHologramm::abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte,
                               const GesichtsPunkte::Ausschnitt& box, double t) {
    const double scan = phase(t, scanSchluessel);
    const double burst = phase(t, explosionSchluessel);
    Textur* kl = klein();
    if (scan <= 0.0 || !kl || punkte.size() < static_cast<size_t>(GesichtsPunkte::anzahl)) return false;
    const GesichtsGeometrie g(punkte);

    // The mesh on the present face.
    const Netz& n = netz();
    std::vector<Punkt> q;
    q.reserve(n.punkte.size());
    for (size_t i = 0; i < n.punkte.size(); ++i) {
        const Dreieck& d = n.vorlageDreieck[i];
        const auto& w = n.gewichte[i];
        // The weights sum to 1, so a mesh point keeps its relative place in its triangle however
        // the face moves.
        q.push_back(w[0] * punkte[static_cast<size_t>(d[0])] + w[1] * punkte[static_cast<size_t>(d[1])] +
                    w[2] * punkte[static_cast<size_t>(d[2])]);
    }

    // Drawn only after the early return, so frames without a hologram do not advance the
    // generator. Flicker must stay ahead of stoerung to keep a seeded sequence the same.
    const float flackern = 0.85f + 0.15f * std::uniform_real_distribution<float>(0.0f, 1.0f)(zufall_);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    GDaten d = GDaten::aus(box, punkte);
    d.p[0] = {static_cast<float>(scan), static_cast<float>(burst), flackern, 0.0f};
    d.p[1] = stoerung(h, zufall_);

    Textur* W = textur("W");
    Textur* hilf = textur("hilf");
    Textur* Wb = textur("Wb");
    Textur* bild = textur("bild");
    Textur* alpha = textur("alpha");
    if (!W || !hilf || !Wb || !bild || !alpha) return false;
    Puffer daten = d.puffer();
    Puffer hist = zaehler(256);
    Puffer tabelle = zaehler(256);
    const std::vector<float> f = drahtPuffer(q, g, burst);
    Puffer draht = Puffer::erzeugen(f.size() * sizeof(float));
    if (!daten || !hist || !tabelle || !draht) return false;
    draht.schreiben(f.data(), f.size() * sizeof(float));

    // The table pass reads the 256 counters, and the last pass reads the table, so these three
    // keep this order.
    s.rechnen(k("hist"), {kl}, {&daten, &hist}, w, h);
    s.rechnen(k("lut"), {}, {&hist, &tabelle}, 1, 1);
    s.rechnen(k("draht"), {W}, {&daten, &draht}, w, h);
    // Below a face width of 125 pixels the blur stays at 1.5.
    weich(s, *W, *hilf, *Wb, d.box, std::max(0.012 * g.breite, 1.5), false);
    s.rechnen(k("bild"), {kl, W, Wb, bild, alpha}, {&daten, &tabelle}, w, h);
    return true;
}
