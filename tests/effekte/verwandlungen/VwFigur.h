#pragma once
// The figure of the transformation tests' and benchmarks' scenes: a round
// head over a body, standing in the middle of a w x h picture.

#include <cstdlib>

namespace vwtest {

inline bool inFigur(int x, int y, int w, int h) {
    const bool kopf = (x - w / 2) * (x - w / 2) + (y - h / 4) * (y - h / 4) < (h / 8) * (h / 8);
    const bool koerper = std::abs(x - w / 2) < w / 8 && y > h / 4 && y < h - h / 10;
    return kopf || koerper;
}

}  // namespace vwtest
