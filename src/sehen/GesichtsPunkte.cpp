/*
 * Lays out a face as a fixed order of points: a ring of twenty around the head, then eyes, nose
 * and mouth. Measured features are used where present, and the rest are placed by proportions of
 * the face box along the tilted eye line. The same layout, built from a fixed box, gives a
 * template whose triangulation serves as a shared mesh. Further helpers choose working sizes and
 * crops, derive a face's own coordinate frame and ease values between key times.
 */
#include "GesichtsPunkte.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Delaunay.h"

namespace GesichtsPunkte {

namespace {

Punkt oder(const Merkmale& m, const char* name, Punkt ersatz) {
    const auto it = m.find(name);
    return it == m.end() ? ersatz : it->second;
}

}  // namespace

std::vector<Punkt> aus(const Gesichtsrechteck& r, const Merkmale& m) {
    Punkt links = oder(m, "leftEye", {r.x + 0.32f * r.b, r.y + 0.38f * r.h});
    Punkt rechts = oder(m, "rightEye", {r.x + 0.68f * r.b, r.y + 0.38f * r.h});
    // Ordering by image x makes e point rightwards and n downwards, whatever side the source calls
    // left.
    if (rechts.x < links.x) std::swap(links, rechts);
    // The lower bound avoids a division by zero when both eyes coincide; e is then the zero
    // vector.
    const Punkt e = (rechts - links) / std::max(laenge(rechts - links), 1e-5f);
    const Punkt n{-e.y, e.x};
    // For the 100 × 120 template the eyes lie at y = 45.6, so the centre is (50, 60).
    const Punkt c0 = (links + rechts) / 2.0f + n * (0.12f * r.h);

    std::vector<Punkt> p(anzahl);
    for (int j = 0; j < 20; ++j) {
        // Steps of 18° start on the right and run through the chin side at j = 5 to the left at j
        // = 10. In the template, points 0 and 10 are (103, 60) and (-3, 60).
        const double a = static_cast<double>(j) * 2.0 * std::numbers::pi / 20.0;
        const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
        p[static_cast<std::size_t>(j)] = c0 + e * (c * 0.53f * r.b) + n * (s * 0.61f * r.h);
    }
    p[kLinkesAuge] = links;
    p[kRechtesAuge] = rechts;
    p[kNase] = oder(m, "nose", c0 + n * (0.1f * r.h));
    // The missing mouth points are placed relative to M, so they follow a measured mouth centre.
    const Punkt M = oder(m, "outerLips", c0 + n * (0.3f * r.h));
    p[kMundLinks] = oder(m, "mouthLeft", M - e * (0.17f * r.b));
    p[kMund] = M;
    p[kMundRechts] = oder(m, "mouthRight", M + e * (0.17f * r.b));
    p[kOberlippe] = oder(m, "mouthTop", M - n * (0.025f * r.h));
    p[kUnterlippe] = oder(m, "mouthBottom", M + n * (0.025f * r.h));
    return p;
}

Merkmale lippen(const std::vector<Punkt>& punkte) {
    Merkmale aus;
    if (punkte.empty()) return aus;
    Punkt links = punkte[0], rechts = punkte[0];
    for (const Punkt& p : punkte) {
        if (p.x < links.x) links = p;
        if (p.x > rechts.x) rechts = p;
    }
    aus["mouthLeft"] = links;
    aus["mouthRight"] = rechts;
    const float L = std::max(laenge(rechts - links), 1e-5f);
    const Punkt e = (rechts - links) / L;
    const Punkt o = (links + rechts) / 2.0f;
    const float band = 0.25f * L;
    float summeOben = 0.0f, summeUnten = 0.0f;
    int oben = 0, unten = 0;
    for (const Punkt& p : punkte) {
        // Only points near the middle of the mouth count, as those towards the corners would pull
        // both lip averages to the centre line. For a mouth 40 wide the band reaches 10 to either
        // side.
        if (!(std::abs(skalar(p - o, e)) < band)) continue;
        // Signed distance from the line through the corners: y runs down, so negative lies above.
        // Points exactly on the line count for neither lip.
        const float s = (p.y - o.y) * e.x - (p.x - o.x) * e.y;
        if (s < 0.0f) {
            summeOben += s;
            ++oben;
        } else if (s > 0.0f) {
            summeUnten += s;
            ++unten;
        }
    }
    const Punkt quer{-e.y, e.x};
    if (oben > 0) aus["mouthTop"] = o + quer * (summeOben / static_cast<float>(oben));
    if (unten > 0) aus["mouthBottom"] = o + quer * (summeUnten / static_cast<float>(unten));
    return aus;
}

std::pair<int, int> arbeitsgroesse(int breite, int hoehe, int maxSeite) {
    // Capped at 1, so small pictures are never enlarged. 1920 × 1080 with a limit of 640 becomes
    // 640 × 360.
    const double s = std::min(static_cast<double>(maxSeite) / static_cast<double>(std::max(breite, hoehe)), 1.0);
    // rint rounds halves to even in the default rounding mode.
    const int b = static_cast<int>(std::rint(static_cast<double>(breite) * s));
    const int h = static_cast<int>(std::rint(static_cast<double>(hoehe) * s));
    // A very thin picture could round to zero: 4000 × 2 at 640 gives a height of 0.32, raised to
    // 1.
    return {std::max(1, b), std::max(1, h)};
}

std::optional<Ausschnitt> ausschnitt(const std::vector<Punkt>& punkte, int breite, int hoehe, float rand, int minimum) {
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    bool gefunden = false;
    for (const Punkt& p : punkte) {
        if (std::isnan(p.x) || std::isnan(p.y)) continue;
        gefunden = true;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (!gefunden) return std::nullopt;
    // The margin follows the width for both directions and is at least 8 pixels. Points from x =
    // 100 to 200 with `rand` 0.25 give 75 to 225 before clipping to the picture.
    const float r = std::max(rand * (maxX - minX), 8.0f);
    // Bounded before the conversion so far-off points cannot overflow an int.
    auto ganz = [](float v) { return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)); };
    const int x0 = std::max(ganz(std::floor(minX - r)), 0);
    const int y0 = std::max(ganz(std::floor(minY - r)), 0);
    const int x1 = std::min(breite, ganz(std::ceil(maxX + r)));
    const int y1 = std::min(hoehe, ganz(std::ceil(maxY + r)));
    if (x1 - x0 < minimum || y1 - y0 < minimum) return std::nullopt;
    return Ausschnitt{x0, y0, x1, y1};
}

const std::vector<Punkt>& vorlage() {
    static const std::vector<Punkt> v = aus({0.0f, 0.0f, 100.0f, 120.0f}, {});
    return v;
}

// Triangulated once; the indices fit every point list from `aus`, because its slot order is fixed.
const std::vector<Dreieck>& vorlageDreiecke() {
    static const std::vector<Dreieck> d = Delaunay::dreiecke(vorlage());
    return d;
}

}  // namespace GesichtsPunkte

// `punkte` must hold the full set from `aus`, since slots are read without a size check.
GesichtsGeometrie::GesichtsGeometrie(std::vector<Punkt> p) : punkte(std::move(p)) {
    const Punkt a = punkte[GesichtsPunkte::kLinkesAuge], b = punkte[GesichtsPunkte::kRechtesAuge];
    const Punkt h = b - a;
    augenAbstand = std::max(laenge(h), 1e-5f);
    achse = h / augenAbstand;
    unten = {-achse.y, achse.x};
    // Points 0 and 10 are opposite ends of the ring, so their distance is the face width; the
    // minimum of 1 keeps the scale of `bild` from vanishing.
    breite = std::max(laenge(punkte[0] - punkte[10]), 1.0f);
    mitte = ((a + b) / 2.0f + punkte[GesichtsPunkte::kOberlippe]) / 2.0f;
    // In degrees; with y down, a positive angle is clockwise on screen. Eyes at (0,0) and (10,10)
    // give 45.
    winkel = static_cast<float>(std::atan2(h.y, h.x) * 180.0 / std::numbers::pi);
}

// u and v are measured in face widths from `mitte`, so an offset keeps its place on the face as it
// moves, tilts or grows.
Punkt GesichtsGeometrie::bild(float u, float v) const {
    return mitte + (achse * u + unten * v) * breite;
}

double phase(double t, const std::vector<std::pair<double, double>>& keys) {
    if (keys.empty()) return 0.0;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const auto [t0, v0] = keys[i];
        const auto [t1, v1] = keys[i + 1];
        // The interval excludes its end, so two keys with the same time form a jump to the later
        // value.
        if (t0 <= t && t < t1) {
            const double f = std::clamp((t - t0) / std::max(t1 - t0, 1e-6), 0.0, 1.0);
            // Smoothstep easing with zero slope at both keys. From (0, 0) to (1, 10), t = 0.25
            // gives 10 · 0.0625 · 2.5 = 1.5625.
            return v0 + (v1 - v0) * f * f * (3.0 - 2.0 * f);
        }
    }
    if (t >= keys.back().first) return keys.back().second;
    // Before the first key (the tables start at 0 and callers pass t ≥ 0).
    return keys.front().second;
}
