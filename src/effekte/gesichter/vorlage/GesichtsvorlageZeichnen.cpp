// Draws the face morph's standard target at build time: a stern face in a
// dark suit with sunglasses, 512 x 512, and its 28 points in the face layout
// (the points are where the face is drawn: the outline is the layout's
// ellipse, the glasses sit on the eyes, the mouth on the mouth points).
// Writes "matrix_agent.png" and "matrix_agent.json" into the folder given.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "ArbeitsBild.h"
#include "GesichtsPunkte.h"

namespace {

constexpr int kSeite = 512;
constexpr int kFein = 3;  // samples per pixel side

struct Farbe {
    float r, g, b;
};

Farbe mischen(Farbe a, Farbe b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

float glatt(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A rounded rectangle around c with half sides (hx, hy) and corner radius r.
bool rundRechteck(float x, float y, Punkt c, float hx, float hy, float r) {
    const float dx = std::max(std::abs(x - c.x) - (hx - r), 0.0f), dy = std::max(std::abs(y - c.y) - (hy - r), 0.0f);
    return dx * dx + dy * dy <= r * r;
}

float strecke(float x, float y, Punkt a, Punkt b) {
    const Punkt ab = b - a, ap = Punkt{x, y} - a;
    const float t = std::clamp(skalar(ap, ab) / std::max(skalar(ab, ab), 1e-6f), 0.0f, 1.0f);
    return laenge(ap - ab * t);
}

struct Gesicht {
    Gesichtsrechteck rechteck{156.0f, 110.0f, 200.0f, 250.0f};
    std::vector<Punkt> punkte = GesichtsPunkte::aus(rechteck, {});
    Punkt mitte() const { return (punkte[20] + punkte[21]) / 2.0f + Punkt{0.0f, 0.12f * rechteck.h}; }
    float ax() const { return 0.53f * rechteck.b; }
    float ay() const { return 0.61f * rechteck.h; }
};

Farbe abtasten(const Gesicht& g, float x, float y) {
    const Farbe haut{214, 170, 140}, schatten{150, 104, 84}, haar{28, 24, 22}, anzug{34, 36, 40}, hemd{236, 236, 232},
        krawatte{22, 24, 30}, glas{12, 14, 16}, lippe{150, 82, 78};
    // Background: dark green with faint falling streaks.
    const int spalte = static_cast<int>(x) / 14;
    const float streifen = 0.5f + 0.5f * std::sin(spalte * 12.9898f + y * 0.02f * (1 + spalte % 3));
    Farbe c{6.0f, 22.0f + 18.0f * streifen * (spalte % 2), 10.0f};

    const Punkt m = g.mitte();
    const float ex = (x - m.x) / g.ax(), ey = (y - m.y) / g.ay();
    const float r2 = ex * ex + ey * ey;

    // Suit, shirt and tie below the face.
    if (y > 395.0f) {
        const float schulter = 395.0f + 0.0025f * (x - 256.0f) * (x - 256.0f);
        if (y > schulter) c = anzug;
        const float v = std::abs(x - 256.0f);
        if (y > 395.0f && v < (y - 395.0f) * 0.55f && v < 60.0f) c = hemd;
        if (v < 12.0f + (y - 420.0f) * 0.12f && y > 418.0f) c = krawatte;
    }
    // Neck and ears.
    if (std::abs(x - 256.0f) < 62.0f && y > 330.0f && y < 420.0f && !(y > 395.0f && std::abs(x - 256.0f) < (y - 395.0f) * 0.55f))
        c = mischen(haut, schatten, 0.45f);
    for (float s : {-1.0f, 1.0f}) {
        const float ox = (x - (256.0f + s * 102.0f)) / 18.0f, oy = (y - 238.0f) / 34.0f;
        if (ox * ox + oy * oy <= 1.0f) c = mischen(haut, schatten, 0.3f + 0.3f * (ox * ox + oy * oy));
    }
    // Face: lit from the upper left, darker towards the rim.
    if (r2 <= 1.0f) {
        c = mischen(haut, schatten, 0.55f * glatt(0.35f, 1.0f, r2) + 0.12f * ex - 0.05f * ey);
        // Chin and jaw shadow, nose shade.
        c = mischen(c, schatten, 0.35f * glatt(0.7f, 0.95f, ey) * (1.0f - std::abs(ex)));
        const Punkt nase = g.punkte[22];
        if (std::abs(x - (nase.x + 7.0f)) < 5.0f && y > 215.0f && y < nase.y + 6.0f) c = mischen(c, schatten, 0.35f);
        for (float s : {-1.0f, 1.0f}) {
            const float nx = (x - (nase.x + s * 10.0f)) / 5.0f, ny = (y - (nase.y + 6.0f)) / 3.5f;
            if (nx * nx + ny * ny <= 1.0f) c = mischen(c, Farbe{70, 40, 36}, 0.8f);
        }
        // Mouth: a firm, slightly downturned line.
        const Punkt links = g.punkte[23], rechts = g.punkte[25], mund = g.punkte[24];
        const float bogen = mund.y + 2.0f - 0.0012f * (x - mund.x) * (x - mund.x);
        if (x > links.x && x < rechts.x) {
            if (std::abs(y - bogen) < 2.2f) c = Farbe{96, 46, 44};
            else if (y > bogen && y < bogen + 7.0f) c = mischen(c, lippe, 0.5f);
        }
        // Eyebrows.
        for (int i : {20, 21}) {
            const Punkt a = g.punkte[static_cast<size_t>(i)];
            if (strecke(x, y, a + Punkt{-30.0f, -27.0f}, a + Punkt{28.0f, -29.0f}) < 4.0f) c = haar;
        }
    }
    // Hair: a short dark cap over the top of the head.
    const float hx = (x - m.x) / (g.ax() * 1.04f), hy = (y - (m.y - 8.0f)) / (g.ay() * 1.04f);
    if (hx * hx + hy * hy <= 1.0f && y < 125.0f + 0.004f * (x - 256.0f) * (x - 256.0f)) c = haar;
    // Sunglasses over both eyes, with a bridge and temples.
    for (int i : {20, 21}) {
        const Punkt a = g.punkte[static_cast<size_t>(i)];
        if (rundRechteck(x, y, a, 31.0f, 18.0f, 9.0f)) {
            c = mischen(glas, Farbe{60, 70, 80}, std::max(0.0f, 1.0f - std::abs((x - a.x) + (y - a.y) + 14.0f) / 5.0f));
        }
    }
    if (strecke(x, y, g.punkte[20] + Punkt{30.0f, -4.0f}, g.punkte[21] + Punkt{-30.0f, -4.0f}) < 2.5f) c = glas;
    for (float s : {-1.0f, 1.0f}) {
        const Punkt a = g.punkte[s < 0 ? 20 : 21] + Punkt{s * 31.0f, -6.0f};
        if (strecke(x, y, a, Punkt{256.0f + s * 100.0f, 226.0f}) < 2.0f) c = glas;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path ordner = argv[1];
    std::filesystem::create_directories(ordner);
    const Gesicht g;
    std::vector<uint8_t> bgra(static_cast<size_t>(kSeite) * kSeite * 4, 255);
    for (int y = 0; y < kSeite; ++y)
        for (int x = 0; x < kSeite; ++x) {
            float r = 0, gr = 0, b = 0;
            for (int j = 0; j < kFein; ++j)
                for (int i = 0; i < kFein; ++i) {
                    const Farbe c = abtasten(g, x + (i + 0.5f) / kFein, y + (j + 0.5f) / kFein);
                    r += c.r;
                    gr += c.g;
                    b += c.b;
                }
            uint8_t* p = bgra.data() + (static_cast<size_t>(y) * kSeite + x) * 4;
            const float n = kFein * kFein;
            p[0] = static_cast<uint8_t>(std::lround(b / n));
            p[1] = static_cast<uint8_t>(std::lround(gr / n));
            p[2] = static_cast<uint8_t>(std::lround(r / n));
        }
    const auto png = ArbeitsBild(kSeite, kSeite, std::move(bgra)).png();
    if (!png) return 1;
    std::ofstream(ordner / "matrix_agent.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    std::ofstream json(ordner / "matrix_agent.json");
    json << "{\n  \"size\": [" << kSeite << ", " << kSeite << "],\n  \"points\": [";
    for (size_t i = 0; i < g.punkte.size(); ++i) {
        char zahl[64];
        std::snprintf(zahl, sizeof zahl, "%s[%.2f, %.2f]", i ? ", " : "", g.punkte[i].x, g.punkte[i].y);
        json << zahl;
    }
    json << "]\n}\n";
    return json ? 0 : 1;
}
