#pragma once
// Helpers of the glitch-retro family's tests: an inline compute kernel with
// the family's block in front, run over a picture through the real engine.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "GpuTestHilfen.h"
#include "KopfLabor.h"
#include "glitch_shader.h"

namespace glitch_test {

inline cv::Mat alsMat(const BGRABild& b) {
    cv::Mat m(b.hoehe, b.breite, CV_8UC4);
    std::memcpy(m.data, b.daten.data(), b.daten.size());
    return m;
}

// The laboratory with the family's block in front.
class KopfLabor : public effekt_test::KopfLabor {
public:
    KopfLabor(const std::string& funktion, int breite, int hoehe)
        : effekt_test::KopfLabor(shader::glitch::grKopf, "grPruefung", funktion, breite, hoehe) {}
};

}  // namespace glitch_test
