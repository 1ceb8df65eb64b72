/*
 * Turns geometry given in doubles into small matrices and into four-float records for the shape
 * painter. The matrix functions stand alone: a caller builds a rotation or a point mapping and
 * gets back numbers to copy into its own records. Shapes collect in `saetze` as pairs of records,
 * so the order of the calls is the painting order. Once the shapes are in place, the member
 * `kachelListen` derives a bounding box per shape and hands the boxes to the free function of that
 * name, which sorts their indices into 16-pixel tiles. A list describes the shapes present at the
 * time of the call, so shapes added later need a new one.
 */
#include "GdGeometrie.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gd {

namespace {
float geoF(double v) { return static_cast<float>(v); }
}  // namespace

Affin affinInvers(const Affin& m) {
    const double det = m[0] * m[4] - m[1] * m[3];
    // The negated comparison also sends a NaN determinant to the identity, which `det <= 1e-12`
    // would let through.
    if (!(std::abs(det) > 1e-12)) return {1, 0, 0, 0, 1, 0};
    const double r0 = m[4] / det, r1 = -m[1] / det, r3 = -m[3] / det, r4 = m[0] / det;
    // The offsets are the inverse 2x2 part applied to the old translation and negated, so that m
    // followed by the result gives back the input point.
    return {r0, r1, -(r0 * m[2] + r1 * m[5]), r3, r4, -(r3 * m[2] + r4 * m[5])};
}

// The offsets are chosen so that (cx, cy) maps to itself: al * cx + be * cy + (1 - al) * cx - be *
// cy = cx. With y pointing down, a positive angle turns counterclockwise: 90 degrees about (0, 0)
// sends (1, 0) to (0, -1).
Affin drehMatrix(double cx, double cy, double grad, double skala) {
    const double t = grad * 3.141592653589793 / 180.0;
    const double al = std::cos(t) * skala, be = std::sin(t) * skala;
    return {al, be, (1 - al) * cx - be * cy, -be, al, be * cx + (1 - al) * cy};
}

// Solves for the map from `von` to `nach` with its ninth coefficient fixed at 1, which leaves
// eight unknowns for eight equations, then returns the inverse of that map. Points after the
// fourth are ignored.
std::optional<Perspektiv> perspektive(const std::vector<Punkt>& von, const std::vector<Punkt>& nach) {
    if (von.size() < 4 || nach.size() < 4) return std::nullopt;
    double a[8][9] = {};
    for (int i = 0; i < 4; ++i) {
        const double x = von[i].x, y = von[i].y, u = nach[i].x, v = nach[i].y;
        // u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1), multiplied out so that it is linear in h;
        // the last column is the right-hand side.
        const double z0[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double z1[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        for (int k = 0; k < 9; ++k) {
            a[i][k] = z0[k];
            a[i + 4][k] = z1[k];
        }
    }
    // Gauss-Jordan elimination: the largest entry of the column becomes the pivot, and the column
    // is cleared above and below it, so no back substitution is needed afterwards.
    for (int i = 0; i < 8; ++i) {
        int r = i;
        for (int j = i + 1; j < 8; ++j)
            if (std::abs(a[j][i]) > std::abs(a[r][i])) r = j;
        // No usable pivot means the equations depend on each other, for example when points
        // coincide; NaN ends here too.
        if (!(std::abs(a[r][i]) > 1e-12)) return std::nullopt;
        if (r != i)
            for (int k = 0; k < 9; ++k) std::swap(a[r][k], a[i][k]);
        for (int j = 0; j < 8; ++j) {
            if (j == i || a[j][i] == 0.0) continue;
            const double faktor = a[j][i] / a[i][i];
            for (int k = i; k < 9; ++k) a[j][k] -= a[i][k] * faktor;
        }
    }
    double h[9];
    for (int k = 0; k < 8; ++k) h[k] = a[k][8] / a[k][k];
    h[8] = 1.0;
    const double A = h[0], B = h[1], C = h[2], D = h[3], E = h[4], F = h[5], G = h[6], H = h[7], I = h[8];
    const double det = A * (E * I - F * H) - B * (D * I - F * G) + C * (D * H - E * G);
    // The forward map can exist and still flatten the plane, for example when the target points
    // lie on one line, so its determinant needs its own check.
    if (!(std::abs(det) > 1e-12)) return std::nullopt;
    const double k = 1.0 / det;
    // The adjugate divided by the determinant.
    return Perspektiv{k * (E * I - F * H), k * (C * H - B * I), k * (B * F - C * E),
                      k * (F * G - D * I), k * (A * I - C * G), k * (C * D - A * F),
                      k * (D * H - E * G), k * (B * G - A * H), k * (A * E - B * D)};
}

float farbe(int64_t r, int64_t g, int64_t b) { return static_cast<float>(r * 65536 + g * 256 + b); }

// The kind sits in the first number and the colour in the last of the pair, for all three shapes;
// what lies between depends on the kind. A line's y1 spills over into the second record.
void Formen::linie(double x0, double y0, double x1, double y1, int64_t dicke, float farbe) {
    saetze.push_back(Vier{1.0f, geoF(x0), geoF(y0), geoF(x1)});
    saetze.push_back(Vier{geoF(y1), 0.0f, static_cast<float>(dicke), farbe});
}

void Formen::kreis(double cx, double cy, double radius, float farbe) {
    saetze.push_back(Vier{2.0f, geoF(cx), geoF(cy), geoF(radius)});
    saetze.push_back(Vier{0.0f, 0.0f, 0.0f, farbe});
}

void Formen::ellipse(double cx, double cy, double halbX, double halbY, double grad, float farbe) {
    saetze.push_back(Vier{3.0f, geoF(cx), geoF(cy), geoF(halbX)});
    saetze.push_back(Vier{geoF(halbY), geoF(grad), 0.0f, farbe});
}

void Formen::polylinie(const std::vector<GanzPunkt>& punkte, int64_t dicke, float farbe) {
    // Starting at 1 makes an empty list or a single point add nothing.
    for (size_t i = 1; i < punkte.size(); ++i)
        linie(static_cast<double>(punkte[i - 1].x), static_cast<double>(punkte[i - 1].y),
              static_cast<double>(punkte[i].x), static_cast<double>(punkte[i].y), dicke, farbe);
}

std::vector<Vier> Formen::kachelListen(int breite, int hoehe) const {
    std::vector<Kasten> kaesten;
    kaesten.reserve(static_cast<size_t>(zahl()));
    for (int i = 0; i < zahl(); ++i) {
        const Vier& a = saetze[2 * static_cast<size_t>(i)];
        const Vier& b = saetze[2 * static_cast<size_t>(i) + 1];
        Kasten k{0, 0, -1, -1};  // empty unless the kind is painted
        const int art = static_cast<int>(a[0]);
        if (art == 1) {
            // Half the thickness plus half a pixel: thickness 3 gives 2, thickness 1 or less gives
            // 0.5.
            const double r = b[2] > 1.0f ? (static_cast<double>(b[2]) + 1.0) / 2.0 : 0.5;
            k = {std::min(a[1], a[3]) - r, std::min(a[2], b[0]) - r, std::max(a[1], a[3]) + r, std::max(a[2], b[0]) + r};
        } else if (art == 2 || art == 3) {
            // An ellipse takes its longer half axis in both directions, so the box holds at
            // whatever angle it is turned.
            const double r = art == 2 ? std::abs(static_cast<double>(a[3]))
                                      : std::max({std::abs(static_cast<double>(a[3])), std::abs(static_cast<double>(b[0])), 0.5});
            k = {a[1] - r, a[2] - r, a[1] + r, a[2] + r};
        }
        // An unknown kind still adds its empty box, because the position in `kaesten` is the shape
        // number that the lists store.
        kaesten.push_back(k);
    }
    return gd::kachelListen(kaesten, breite, hoehe);
}

std::vector<Vier> kachelListen(const std::vector<Kasten>& kaesten, int breite, int hoehe) {
    // Rounded up, so a partial tile at the edge counts: 100 pixels give 115 / 16 = 7 tiles.
    const int kx = std::max(0, (breite + kKachel - 1) / kKachel), ky = std::max(0, (hoehe + kKachel - 1) / kKachel);
    const size_t kacheln = static_cast<size_t>(kx) * static_cast<size_t>(ky);
    // Per box the tile rectangle [x0, x1] x [y0, y1] it meets; empty when outside.
    struct Bereich {
        int x0, y0, x1, y1;
    };
    std::vector<Bereich> bereiche;
    bereiche.reserve(kaesten.size());
    for (const Kasten& k : kaesten) {
        // Pixels on the target only; NaN fails every comparison and stays empty.
        const auto ganz = [](double v, int n) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(n))); };
        Bereich b{0, 0, -1, -1};
        if (k.x0 <= k.x1 && k.y0 <= k.y1) {
            // Clamping comes before the cast, since converting a double outside the range of int
            // is undefined. A box left of the target ends at -1 and one to the right starts at
            // `breite`, so both come out empty. A box from 14.5 to 15.2 covers pixels 13 to 17 and
            // so meets tiles 0 and 1.
            const int x0 = std::max(0, ganz(std::floor(k.x0) - 1.0, breite)), x1 = std::min(breite - 1, ganz(std::ceil(k.x1) + 1.0, breite));
            const int y0 = std::max(0, ganz(std::floor(k.y0) - 1.0, hoehe)), y1 = std::min(hoehe - 1, ganz(std::ceil(k.y1) + 1.0, hoehe));
            if (x0 <= x1 && y0 <= y1) b = {x0 / kKachel, y0 / kKachel, x1 / kKachel, y1 / kKachel};
        }
        bereiche.push_back(b);
    }
    // Counts are stored one place further on, so the running sum turns them into start offsets:
    // counts 2 and 1 become 0, 2, 3, and tile 1 owns the numbers from 2 up to but not including 3.
    std::vector<uint32_t> zahlen(kacheln + 1, 0);
    for (const Bereich& b : bereiche)
        for (int ty = b.y0; ty <= b.y1; ++ty)
            for (int tx = b.x0; tx <= b.x1; ++tx) ++zahlen[static_cast<size_t>(ty) * kx + tx + 1];
    for (size_t t = 1; t <= kacheln; ++t) zahlen[t] += zahlen[t - 1];
    const size_t nummern = zahlen[kacheln];
    std::vector<Vier> d(1 + kacheln + (nummern + 3) / 4, Vier{});
    d[0] = Vier{geoF(kx), geoF(ky), 0, 0};
    for (size_t t = 0; t < kacheln; ++t) d[1 + t] = Vier{geoF(zahlen[t]), geoF(zahlen[t + 1]), 0, 0};
    // The next free place per tile. Boxes are visited in ascending order, which keeps each tile's
    // numbers in painting order.
    std::vector<uint32_t> frei(zahlen.begin(), zahlen.end() - 1);
    for (size_t i = 0; i < bereiche.size(); ++i) {
        const Bereich& b = bereiche[i];
        for (int ty = b.y0; ty <= b.y1; ++ty)
            for (int tx = b.x0; tx <= b.x1; ++tx) {
                const uint32_t j = frei[static_cast<size_t>(ty) * kx + tx]++;
                d[1 + kacheln + j / 4][j % 4] = geoF(static_cast<double>(i));
            }
    }
    return d;
}

}  // namespace gd
