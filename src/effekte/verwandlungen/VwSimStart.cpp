/*
 * Turns a person mask into the starting particles of a fluid simulation. The mask is averaged down
 * to a grid, cells at and below the floor are emptied, and each cell more than half covered gets
 * four particles, which are then jittered. Origins are computed last from the jittered positions,
 * so both lists share one index. The same inputs and seed repeat the same start.
 */
#include "VwSimStart.h"

#include <algorithm>
#include <cmath>

#include "VwCV.h"
#include "VwZufall.h"

VwSimStart::VwSimStart(const VwFeld& maske, double zelle, int bodenZeile, int hoehePx, std::uint64_t saat) {
    const int b = std::max(1, maske.b);
    const int h = std::max(1, maske.h);
    const double z = zelle > 0.0 ? zelle : 1.0;
    // Nearest, ties to even (the default rounding mode).
    gw = std::max(8, static_cast<int>(std::nearbyint(b / z)));
    gh = std::max(8, static_cast<int>(std::nearbyint(h / z)));
    sy = static_cast<float>(h) / static_cast<float>(gh);
    sx = static_cast<float>(b) / static_cast<float>(gw);
    boden = std::clamp(static_cast<int>(std::nearbyint(static_cast<double>(bodenZeile) / static_cast<double>(sy))), 2, gh);

    VwFeld zellen(gw, gh, 1);
    if (maske.b >= 1 && maske.h >= 1 && maske.k >= 1 && maske.d.size() == maske.pixel() * maske.k) {
        VwFeld eins = maske;
        if (maske.k != 1) {
            eins = VwFeld(maske.b, maske.h, 1);
            for (std::size_t i = 0; i < maske.pixel(); ++i) eins.d[i] = maske.d[i * maske.k];
        }
        zellen = VwCV::flaeche(eins, gw, gh);
    }
    // Floor cells are solid, so no particle may start in them.
    for (int j = boden; j < gh; ++j)
        for (int c = 0; c < gw; ++c) zellen.at(c, j) = 0.0f;

    for (int j = 0; j < gh; ++j)
        for (int c = 0; c < gw; ++c) {
            if (!(zellen.at(c, j) > 0.5f)) continue;
            const float x = static_cast<float>(c), y = static_cast<float>(j);
            teilchen.push_back({x + 0.25f, y + 0.25f, 0.0f, 0.0f});
            teilchen.push_back({x + 0.75f, y + 0.25f, 0.0f, 0.0f});
            teilchen.push_back({x + 0.25f, y + 0.75f, 0.0f, 0.0f});
            teilchen.push_back({x + 0.75f, y + 0.75f, 0.0f, 0.0f});
        }
    // One stream: first every x, then every y.
    VwZufall zufall = VwZufall::ausSaat(saat);
    for (auto& t : teilchen) t[0] += -0.2f + 0.4f * zufall.einheit();
    const float oben = static_cast<float>(boden) - 0.01f;
    // The cap keeps particles at least 0.01 cells above the floor.
    for (auto& t : teilchen) t[1] = std::min(t[1] + (-0.2f + 0.4f * zufall.einheit()), oben);

    herkunft.reserve(teilchen.size());
    for (const auto& t : teilchen) {
        // Cell positions become pixel indices; the half is taken off because pixel centres lie at
        // half coordinates. With cells of 8 pixels, x = 2.25 gives 17.5.
        herkunft.push_back({t[0] * sx - 0.5f, t[1] * sy - 0.5f});
        xSumme += t[0];
    }
    // Gravity grows with the person's height in cells, taken as at least 8: 160 pixels at 8 per
    // cell are 20 cells and give 196.2.
    g = std::max(static_cast<float>(hoehePx) / sy, 8.0f) * 9.81f;
}
