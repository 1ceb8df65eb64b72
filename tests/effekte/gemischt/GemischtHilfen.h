#pragma once
// Helpers of the mixed family's tests: an inline compute kernel with the
// family's kernel head in front, run over a picture through the real engine,
// and small conversions between the engine's pictures and OpenCV.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "GpuTestHilfen.h"
#include "KopfLabor.h"
#include "gemischt_shader.h"

namespace gemischt_test {

template <class T>
Effektliste nur() {
    Effektliste l;
    effektAnmelden<T>(l);
    return l;
}

inline cv::Mat alsMat(const BGRABild& b) {
    cv::Mat m(b.hoehe, b.breite, CV_8UC4);
    std::memcpy(m.data, b.daten.data(), b.daten.size());
    return m;
}

inline BGRABild alsBild(const cv::Mat& bgra) {
    BGRABild b(bgra.cols, bgra.rows);
    std::memcpy(b.daten.data(), bgra.data, b.daten.size());
    return b;
}

// The laboratory with the family's kernel head; `extra` always reaches the kernel.
class KopfLabor : public effekt_test::KopfLabor {
public:
    KopfLabor(const std::string& funktion, int breite, int hoehe)
        : effekt_test::KopfLabor(shader::gemischt::gmKopf, "gmPruefung", funktion, breite, hoehe) {}
    std::vector<float> rechnen(const BGRABild& ein, Vier extra = {}) { return effekt_test::KopfLabor::rechnen(ein, extra); }
};

}  // namespace gemischt_test
