#pragma once
// Small helpers of the painterly family's GPU tests: a synthetic scene, raw
// reads of float textures, and the mean of a picture's channels.

#include <array>
#include <cmath>
#include <vector>

#include "GpuTestHilfen.h"
#include "Textur.h"

namespace kmtest {

// A soft gradient with a dark disc and a bright, warm block: edges,
// flat parts and colour for the golden pictures.
inline BGRABild szene(int w, int h) {
    BGRABild b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.pixel(x, y);
            const int dx = x - w / 3, dy = y - h / 2;
            const bool scheibe = dx * dx + dy * dy < (h / 4) * (h / 4);
            const bool block = x > w * 3 / 5 && x < w * 9 / 10 && y > h / 5 && y < h * 3 / 5;
            p[0] = static_cast<uint8_t>(scheibe ? 40 : block ? 60 : 200 - 150 * y / h);
            p[1] = static_cast<uint8_t>(scheibe ? 30 : block ? 210 : 90 + 120 * x / w);
            p[2] = static_cast<uint8_t>(scheibe ? 70 : block ? 245 : 60 + 100 * (x + y) / (w + h));
            p[3] = 255;
        }
    return b;
}

// The texture's texels as floats (all channels of the float format).
inline std::vector<float> lesen(const Textur& t) {
    std::vector<float> werte(t.rohGroesse() / sizeof(float));
    t.rohAuslesen(werte.data(), t.rohGroesse());
    return werte;
}

// Mean of channel k (0 = blue, 1 = green, 2 = red) over the picture.
inline double mittel(const BGRABild& b, int k) {
    double s = 0.0;
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x) s += b.pixel(x, y)[k];
    return s / (static_cast<double>(b.breite) * b.hoehe);
}

}  // namespace kmtest
