#pragma once
// The scene of the transformation benchmarks: the effect benchmark's pattern
// with a figure (head and body) standing in the middle.

#include <cstdint>

#include "Effektmessung.h"
#include "VwFigur.h"

namespace figurszene {

using vwtest::inFigur;

// The pattern of frame `bild` with the figure painted over it.
inline BGRABild szene(int w, int h, int bild) {
    BGRABild b = effektmessung::muster(w, h, bild);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inFigur(x, y, w, h)) {
                uint8_t* p = b.pixel(x, y);
                p[0] = 70;
                p[1] = 110;
                p[2] = 200;
            }
    return b;
}

}  // namespace figurszene
