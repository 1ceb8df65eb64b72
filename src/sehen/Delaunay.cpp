/*
 * Builds the triangulation by inserting points one at a time into a huge helper triangle:
 * triangles whose circumcircle holds the new point are removed, and the hole is refilled with a
 * fan around that point. Afterwards the helper corners go, shallow dents in the outline are
 * closed, and the remaining triangles are oriented alike. Triangles store indices throughout, with
 * the helper corners at n to n + 2 behind the input points. The affine map is independent of this
 * and solves one triangle pair directly.
 */
#include "Delaunay.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Delaunay {

namespace {

struct P {
    double x, y;
};

double kreuzD(P a, P b) { return a.x * b.y - a.y * b.x; }
P minus(P a, P b) { return {a.x - b.x, a.y - b.y}; }

// A triangle under construction with its circumcircle.
struct D {
    int a, b, c;
    P m;
    double r2;
};

// The centre is the point equally far from all three corners. For (0,0), (2,0), (0,2), d is 8, the
// centre (1,1) and r2 2. Collinear corners make d zero and the circle non-finite.
D mitKreis(const std::vector<P>& p, int a, int b, int c) {
    const P A = p[static_cast<std::size_t>(a)], B = p[static_cast<std::size_t>(b)], C = p[static_cast<std::size_t>(c)];
    const double d = 2.0 * (A.x * (B.y - C.y) + B.x * (C.y - A.y) + C.x * (A.y - B.y));
    const double a2 = A.x * A.x + A.y * A.y, b2 = B.x * B.x + B.y * B.y, c2 = C.x * C.x + C.y * C.y;
    const P m{(a2 * (B.y - C.y) + b2 * (C.y - A.y) + c2 * (A.y - B.y)) / d,
              (a2 * (C.x - B.x) + b2 * (A.x - C.x) + c2 * (B.x - A.x)) / d};
    const double dx = A.x - m.x, dy = A.y - m.y;
    return {a, b, c, m, dx * dx + dy * dy};
}

// Twice the signed area of the triangle; the sign tells its orientation, and zero means collinear
// corners.
double kreuzVon(const std::vector<P>& p, int a, int b, int c) {
    return kreuzD(minus(p[static_cast<std::size_t>(b)], p[static_cast<std::size_t>(a)]),
                  minus(p[static_cast<std::size_t>(c)], p[static_cast<std::size_t>(a)]));
}

}  // namespace

std::vector<Dreieck> dreiecke(const std::vector<Punkt>& punkte) {
    const int n = static_cast<int>(punkte.size());
    if (n < 3) return {};
    std::vector<P> p;
    p.reserve(static_cast<std::size_t>(n) + 3);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Punkt& q : punkte) {
        p.push_back({q.x, q.y});
        // A NaN point keeps its slot so that indices still match the input. Every circle test
        // against it is false, so it never becomes a corner.
        if (std::isnan(q.x) || std::isnan(q.y)) continue;
        minX = std::min(minX, static_cast<double>(q.x));
        minY = std::min(minY, static_cast<double>(q.y));
        maxX = std::max(maxX, static_cast<double>(q.x));
        maxY = std::max(maxY, static_cast<double>(q.y));
    }
    if (minX > maxX) return {};
    const P m{(minX + maxX) / 2.0, (minY + maxY) / 2.0};
    // A thousand times the extent keeps the helper corners far from the points; the added 1
    // preserves a real triangle when all points coincide.
    const double d = std::max(maxX - minX, maxY - minY) * 1000.0 + 1.0;
    p.push_back({m.x - d, m.y - d});
    p.push_back({m.x + d, m.y - d});
    p.push_back({m.x, m.y + d});

    std::vector<D> liste{mitKreis(p, n, n + 1, n + 2)};
    for (int i = 0; i < n; ++i) {
        const P q = p[static_cast<std::size_t>(i)];
        std::vector<D> bleiben, schlecht;
        for (const D& t : liste) {
            // The factor just below 1 counts a point lying on the circle as outside. The fourth
            // corner of a square thus does not break up the triangle of the other three through
            // rounding alone.
            const double dx = q.x - t.m.x, dy = q.y - t.m.y;
            (t.r2 * 0.999999999999 > dx * dx + dy * dy ? schlecht : bleiben).push_back(t);
        }
        std::map<std::pair<int, int>, int> zaehler;
        auto schluessel = [](int u, int v) { return std::make_pair(std::min(u, v), std::max(u, v)); };
        // An edge shared by two removed triangles lies inside the hole, an edge counted once is on
        // its rim. Only rim edges are joined to the new point. Keys are sorted because neighbours
        // may name the same edge in opposite directions.
        for (const D& t : schlecht) {
            ++zaehler[schluessel(t.a, t.b)];
            ++zaehler[schluessel(t.b, t.c)];
            ++zaehler[schluessel(t.c, t.a)];
        }
        liste = std::move(bleiben);
        for (const D& t : schlecht) {
            const std::pair<int, int> kanten[3] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
            for (const auto& [u, v] : kanten)
                if (zaehler[schluessel(u, v)] == 1) liste.push_back(mitKreis(p, u, v, i));
        }
    }
    std::erase_if(liste, [n](const D& t) { return t.a >= n || t.b >= n || t.c >= n; });

    // Very flat dents in the hull: the circumcircle test leaves them open.
    // Each added triangle closes one, so the repair ends; the bound only
    // guards against arithmetic that never settles.
    for (int runde = 0; runde < 4 * n + 16; ++runde) {
        std::set<std::pair<int, int>> kanten;
        for (D& t : liste) {
            // With one common orientation, neighbours run along their shared edge in opposite
            // directions. An edge whose reverse is not in the set therefore belongs to the
            // outline.
            if (kreuzVon(p, t.a, t.b, t.c) < 0.0) std::swap(t.b, t.c);
            kanten.insert({t.a, t.b});
            kanten.insert({t.b, t.c});
            kanten.insert({t.c, t.a});
        }
        std::map<int, int> huelle;
        for (const D& t : liste) {
            const std::pair<int, int> k[3] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
            for (const auto& [u, v] : k)
                if (!kanten.count({v, u})) huelle[u] = v;
        }
        bool geaendert = false;
        for (const auto& [g, e] : huelle) {
            const auto weiter = huelle.find(e);
            if (weiter == huelle.end()) continue;
            const int f = weiter->second;
            if (f == g) continue;
            const P G = p[static_cast<std::size_t>(g)], E = p[static_cast<std::size_t>(e)], F = p[static_cast<std::size_t>(f)];
            // The outline runs counter-clockwise, so a negative cross product at g, e, f marks a
            // dent. Divided by the chord length it is the depth, and the limit is a thousandth of
            // the chord: over a chord of 100, a dent 0.05 deep gives 5 < 10 and is closed.
            const double c = kreuzD(minus(E, G), minus(F, G));
            const P fg = minus(F, G);
            if (c < 0.0 && std::abs(c) < 0.001 * (fg.x * fg.x + fg.y * fg.y)) {
                liste.push_back(mitKreis(p, g, e, f));
                geaendert = true;
                // The outline map is stale once a triangle is added, so the next round rebuilds it
                // and also turns the new triangle the right way.
                break;
            }
        }
        if (!geaendert) break;
    }

    std::vector<Dreieck> aus;
    for (const D& t : liste) {
        const double c = kreuzVon(p, t.a, t.b, t.c);
        // Written as a negation so that a NaN area is dropped too.
        if (!(std::abs(c) >= 1e-9)) continue;
        if (c > 0.0) aus.push_back({t.a, t.b, t.c});
        else aus.push_back({t.a, t.c, t.b});
    }
    return aus;
}

AffinZeilen affin(const std::array<Punkt, 3>& von, const std::array<Punkt, 3>& nach) {
    const double s0x = von[0].x, s0y = von[0].y, s1x = von[1].x, s1y = von[1].y, s2x = von[2].x, s2y = von[2].y;
    // Twice the signed source area, the common denominator of both rows. For source (0,0), (1,0),
    // (0,1) and target x values 5, 7, 5 it is 1, and the first row becomes (2, 0, 5).
    const double G = s0x * (s1y - s2y) - s0y * (s1x - s2x) + (s1x * s2y - s1y * s2x);
    auto zeile = [&](double t0, double t1, double t2) {
        const double A = (t0 * (s1y - s2y) - s0y * (t1 - t2) + (t1 * s2y - s1y * t2)) / G;
        const double B = (s0x * (t1 - t2) - t0 * (s1x - s2x) + (s1x * t2 - t1 * s2x)) / G;
        const double C = (s0x * (s1y * t2 - t1 * s2y) - s0y * (s1x * t2 - t1 * s2x) + t0 * (s1x * s2y - s1y * s2x)) / G;
        return std::array<float, 3>{static_cast<float>(A), static_cast<float>(B), static_cast<float>(C)};
    };
    return {zeile(nach[0].x, nach[1].x, nach[2].x), zeile(nach[0].y, nach[1].y, nach[2].y)};
}

}  // namespace Delaunay
