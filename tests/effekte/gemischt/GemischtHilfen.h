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

// Runs `vec4 pruefung(ivec2 p)` (the family's head and a sampler `eingang`
// at unit 0 in front) over breite x hoehe cells and returns its four floats
// per cell, row-major. The kernel compiles once per laboratory.
class KopfLabor {
public:
    KopfLabor(const std::string& funktion, int breite, int hoehe) : breite_(breite), hoehe_(hoehe) {
        text_ = "#line 100001 1\n" + std::string(shader::gemischt::gmKopf) +
                "layout(local_size_x = 16, local_size_y = 16) in;\n"
                "layout(binding = 0) uniform sampler2D eingang;\n"
                "layout(binding = 1, rgba32f) uniform writeonly image2D aus;\n" +
                funktion +
                "\nvoid main() {\n"
                "    ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                "    if (imGitter(p)) imageStore(aus, p, pruefung(p));\n"
                "}\n";
        eintrag_ = std::make_unique<Shadereinstieg>(Shadereinstieg{"gmPruefung", Stufe::compute, text_, kTestdateien});
        text_liste_ = Shadertext{eintrag_.get()};
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>(
                "Pruefung",
                [this](EffektSchritt& s) {
                    if (!aus_.passt(breite_, hoehe_)) aus_ = Textur::erzeugen({Texturformat::rgba32f, breite_, hoehe_});
                    s.rechnen("gmPruefung", {&s.eingang, &aus_}, {}, breite_, hoehe_, extra_);
                    s.durchreichen();
                },
                &text_liste_);
        });
        p_ = std::make_unique<Pruefstand>(l);
    }

    std::vector<float> rechnen(const BGRABild& ein, Vier extra = {}) {
        extra_ = extra;
        std::vector<float> werte(static_cast<size_t>(breite_) * hoehe_ * 4, -12345.0f);
        if (p_->rendern(ein, {"Pruefung"}, 0.5).breite == 0) return {};
        if (!aus_.rohAuslesen(werte.data(), werte.size() * sizeof(float))) return {};
        const auto& f = p_->nativ.fehler();
        EXPECT_FALSE(f.has_value()) << *f;
        return werte;
    }

    Pruefstand& stand() { return *p_; }

private:
    int breite_;
    int hoehe_;
    Vier extra_{};
    std::string text_;
    std::unique_ptr<Shadereinstieg> eintrag_;
    Shadertext text_liste_;
    std::unique_ptr<Pruefstand> p_;
    Textur aus_;  // after the engine: destroyed while its context lives
};

}  // namespace gemischt_test
