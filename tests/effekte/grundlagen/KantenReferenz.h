/*
 * Turns a BGRA picture into a row-major mask with one byte per pixel, using integers throughout so
 * that results can be compared exactly. The grey plane feeds the gradient step, whose strength and
 * direction planes decide which ridge pixels survive as strong (2) or weak (1). Strong pixels then
 * spread into touching weak ones, tile by tile. No state outlives a call.
 */
#pragma once
// The edge effect on the CPU, step by step as its kernels compute it (grey,
// Sobel, suppression, eight tile-local hysteresis passes): the exact
// reference for the GPU result. 255 where an edge is, else 0.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BGRABild.h"

namespace kantenreferenz {

inline std::vector<int> grau(const BGRABild& b) {
    std::vector<int> g(static_cast<size_t>(b.breite) * b.hoehe);
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) {
            const uint8_t* p = b.pixel(x, y);
            // The weights sum to 32768 and 16384 rounds to nearest, so white stays exactly 255.
            g[y * b.breite + x] = (9798 * p[2] + 19235 * p[1] + 3735 * p[0] + 16384) >> 15;
        }
    return g;
}

inline std::vector<uint8_t> kanten(const BGRABild& bild, int paesse = 8) {
    const int w = bild.breite, h = bild.hoehe;
    const std::vector<int> g = grau(bild);
    // Clamping repeats the border pixels, so the picture's rim creates no gradient of its own.
    auto G = [&](int x, int y) { return g[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    std::vector<int> mag(w * h), dir(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = (G(x + 1, y - 1) + 2 * G(x + 1, y) + G(x + 1, y + 1)) - (G(x - 1, y - 1) + 2 * G(x - 1, y) + G(x - 1, y + 1));
            const int dy = (G(x - 1, y + 1) + 2 * G(x, y + 1) + G(x + 1, y + 1)) - (G(x - 1, y - 1) + 2 * G(x, y - 1) + G(x + 1, y - 1));
            const int ax = std::abs(dx), yy = std::abs(dy) << 15, t = ax * 13573;
            mag[y * w + x] = ax + std::abs(dy);
            // Compares slopes without dividing: 13573 / 32768 is tan 22.5°, and adding ax << 16
            // raises the factor by 2 to tan 67.5°. With dx = 100, dy = 50, yy = 1638400 lies
            // between 1357300 and 7910900, so it is diagonal, and equal signs give 2.
            dir[y * w + x] = yy < t ? 0 : (yy > t + (ax << 16) ? 1 : (((dx ^ dy) < 0) ? 3 : 2));
        }
    auto M = [&](int x, int y) { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : mag[y * w + x]; };
    std::vector<int> k(w * h, 0);  // classes 2, 1, 0
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int b = mag[y * w + x], r = dir[y * w + x];
            if (b <= 100) continue;
            bool m;
            // Strict on one side only: of two equal neighbours the left one survives, not both or
            // neither.
            if (r == 0) m = b > M(x - 1, y) && b >= M(x + 1, y);
            else if (r == 1) m = b > M(x, y - 1) && b >= M(x, y + 1);
            else {
                const int s = r == 3 ? -1 : 1;
                m = b > M(x - s, y - 1) && b > M(x + s, y + 1);
            }
            if (m) k[y * w + x] = b > 200 ? 2 : 1;
        }
    for (int pass = 0; pass < paesse; ++pass) {
        // Tiles read k and write neu, so their order cannot matter and strength crosses at most
        // one tile border per pass.
        std::vector<int> neu = k;
        for (int ty = 0; ty < h; ty += 16)
            for (int tx = 0; tx < w; tx += 16) {
                // A 16 x 16 tile with a one-pixel rim, which stays fixed during the steps.
                int kachel[18][18];
                for (int j = 0; j < 18; ++j)
                    for (int i = 0; i < 18; ++i) {
                        const int x = tx - 1 + i, y = ty - 1 + j;
                        kachel[j][i] = (x < 0 || y < 0 || x >= w || y >= h) ? 0 : k[y * w + x];
                    }
                for (int schritt = 0; schritt < 24; ++schritt) {
                    bool geaendert = false;
                    int naechste[18][18];
                    std::copy(&kachel[0][0], &kachel[0][0] + 18 * 18, &naechste[0][0]);
                    for (int j = 1; j < 17; ++j)
                        for (int i = 1; i < 17; ++i) {
                            if (kachel[j][i] != 1) continue;
                            for (int dj = -1; dj <= 1; ++dj)
                                for (int di = -1; di <= 1; ++di)
                                    if (kachel[j + dj][i + di] == 2) naechste[j][i] = 2;
                            // Only weak pixels get here, so a 2 means a real change.
                            geaendert |= naechste[j][i] == 2;
                        }
                    std::copy(&naechste[0][0], &naechste[0][0] + 18 * 18, &kachel[0][0]);
                    if (!geaendert) break;
                }
                for (int j = 1; j < 17; ++j)
                    for (int i = 1; i < 17; ++i) {
                        const int x = tx - 1 + i, y = ty - 1 + j;
                        if (x < w && y < h) neu[y * w + x] = kachel[j][i];
                    }
            }
        k = neu;
    }
    std::vector<uint8_t> aus(w * h);
    for (size_t i = 0; i < aus.size(); ++i) aus[i] = k[i] == 2 ? 255 : 0;
    return aus;
}

}  // namespace kantenreferenz
