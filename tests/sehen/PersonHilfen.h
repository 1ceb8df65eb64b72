#pragma once
// Generated scenes for the person layer's tests and benchmarks: a room as the
// background, a player's silhouette (head, neck, shoulders, torso to the lower
// edge, arms) in skin and shirt colours, camera noise per frame, and the
// overlap measure of two masks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GesichtsPunkte.h"
#include "VwZufall.h"

namespace PersonHilfen {

using Bytes = std::vector<std::uint8_t>;

// Where the player stands: head centre and radius in pixels.
struct Figur {
    float kopfX = 0.0f;
    float kopfY = 0.0f;
    float kopfR = 0.0f;
};

// The player's figure for a picture of b × h: head a third of the way in,
// radius h / 9.
inline Figur figur(int b, int h, float mitteX = 0.5f) {
    return {mitteX * static_cast<float>(b), 0.30f * static_cast<float>(h), static_cast<float>(h) / 9.0f};
}

// The silhouette: 1 where the player is, 0 elsewhere.
inline Bytes silhouette(int b, int h, const Figur& f) {
    Bytes m(static_cast<std::size_t>(b) * static_cast<std::size_t>(h), 0);
    const float r = f.kopfR;
    const float schulterY = f.kopfY + 1.6f * r;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float dx = (fx - f.kopfX) / (0.85f * r), dy = (fy - f.kopfY) / r;
            bool an = dx * dx + dy * dy <= 1.0f;                                                  // head
            an = an || (std::abs(fx - f.kopfX) <= 0.4f * r && fy >= f.kopfY && fy <= schulterY);  // neck
            // Torso: widening from the shoulders, rounded shoulder corners.
            if (fy >= schulterY) {
                const float breite = 2.3f * r + 0.25f * (fy - schulterY);
                const float rund = std::min(1.0f, (fy - schulterY) / (0.6f * r));
                an = an || std::abs(fx - f.kopfX) <= breite * (0.75f + 0.25f * std::sqrt(rund));
            }
            m[static_cast<std::size_t>(y) * b + x] = an ? 1 : 0;
        }
    return m;
}

// The face box of the figure as a face source would report it.
inline Gesichtsrechteck gesicht(const Figur& f) {
    return {f.kopfX - 0.7f * f.kopfR, f.kopfY - 0.75f * f.kopfR, 1.4f * f.kopfR, 1.6f * f.kopfR};
}

// The empty room: a wall gradient, a bright window, a shelf and a plant.
inline Bytes raum(int b, int h) {
    Bytes p(static_cast<std::size_t>(b) * static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(b), v = static_cast<float>(y) / static_cast<float>(h);
            float c[3] = {150.0f + 40.0f * u, 160.0f + 20.0f * v, 175.0f - 30.0f * u};  // wall
            if (u > 0.05f && u < 0.22f && v > 0.08f && v < 0.45f) c[0] = c[1] = c[2] = 235.0f;  // window
            if (u > 0.72f && u < 0.95f && v > 0.30f && v < 0.34f) c[0] = 120.0f, c[1] = 80.0f, c[2] = 45.0f;  // shelf
            if (u > 0.76f && u < 0.82f && v > 0.18f && v < 0.30f) c[0] = 60.0f, c[1] = 70.0f, c[2] = 140.0f;  // books
            const float px = (u - 0.12f) / 0.06f, py = (v - 0.75f) / 0.12f;
            if (px * px + py * py < 1.0f) c[0] = 50.0f, c[1] = 120.0f, c[2] = 60.0f;  // plant
            if (v > 0.85f) c[0] = 110.0f, c[1] = 95.0f, c[2] = 85.0f;                  // floor
            for (int k = 0; k < 3; ++k)
                p[(static_cast<std::size_t>(y) * b + x) * 3 + k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 255.0f));
        }
    return p;
}

struct Farbe {
    float r, g, b;
};
inline constexpr Farbe dunkelrot{150.0f, 30.0f, 45.0f};

// The player in front of a background: skin for head and neck, a shirt
// (dark red unless given) with a little shading.
inline Bytes mitPerson(const Bytes& hintergrund, int b, int h, const Figur& f, Farbe hemd = dunkelrot) {
    Bytes p = hintergrund;
    const Bytes m = silhouette(b, h, f);
    const float schulterY = f.kopfY + 1.6f * f.kopfR;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            if (!m[i]) continue;
            const float schatten = 1.0f - 0.15f * std::abs(static_cast<float>(x) - f.kopfX) / (3.0f * f.kopfR);
            const bool haut = static_cast<float>(y) + 0.5f < schulterY;
            const float c[3] = {haut ? 222.0f : hemd.r * schatten, haut ? 170.0f : hemd.g * schatten,
                                haut ? 140.0f : hemd.b * schatten};
            for (int k = 0; k < 3; ++k) p[i * 3 + k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 255.0f));
        }
    return p;
}

// Camera noise: each byte moved by a rounded normal value of spread sigma.
inline Bytes verrauscht(const Bytes& p, float sigma, std::uint64_t saat) {
    VwZufall z = VwZufall::ausSaat(saat);
    Bytes q(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        q[i] = static_cast<std::uint8_t>(std::clamp(std::round(static_cast<float>(p[i]) + sigma * z.normal()), 0.0f, 255.0f));
    return q;
}

// Intersection over union of two masks (non-zero = set); 1 for two empty masks.
inline double iou(const Bytes& a, const Bytes& b) {
    std::size_t schnitt = 0, vereinigung = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        schnitt += (a[i] && b[i]) ? 1 : 0;
        vereinigung += (a[i] || b[i]) ? 1 : 0;
    }
    return vereinigung == 0 ? 1.0 : static_cast<double>(schnitt) / static_cast<double>(vereinigung);
}

// Mask bytes ≥ 128 as 0/1.
inline Bytes binaer(const Bytes& m) {
    Bytes r(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) r[i] = m[i] >= 128 ? 1 : 0;
    return r;
}

}  // namespace PersonHilfen
