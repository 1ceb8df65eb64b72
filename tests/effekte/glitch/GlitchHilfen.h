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
#include "glitch_shader.h"

namespace glitch_test {

inline cv::Mat alsMat(const BGRABild& b) {
    cv::Mat m(b.hoehe, b.breite, CV_8UC4);
    std::memcpy(m.data, b.daten.data(), b.daten.size());
    return m;
}

// Runs `vec4 pruefung(ivec2 p)` (the family's block and a sampler `eingang`
// at unit 0 in front) over breite x hoehe cells; four floats per cell.
class KopfLabor {
public:
    KopfLabor(const std::string& funktion, int breite, int hoehe) : breite_(breite), hoehe_(hoehe) {
        text_ = "#line 100001 1\n" + std::string(shader::glitch::grKopf) +
                "layout(local_size_x = 16, local_size_y = 16) in;\n"
                "layout(binding = 0) uniform sampler2D eingang;\n"
                "layout(binding = 1, rgba32f) uniform writeonly image2D aus;\n" +
                funktion +
                "\nvoid main() {\n"
                "    ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                "    if (imGitter(p)) imageStore(aus, p, pruefung(p));\n"
                "}\n";
        eintrag_ = std::make_unique<Shadereinstieg>(Shadereinstieg{"grPruefung", Stufe::compute, text_, kTestdateien});
        liste_ = Shadertext{eintrag_.get()};
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>(
                "Pruefung",
                [this](EffektSchritt& s) {
                    if (!aus_.passt(breite_, hoehe_)) aus_ = Textur::erzeugen({Texturformat::rgba32f, breite_, hoehe_});
                    s.rechnen("grPruefung", {&s.eingang, &aus_}, {}, breite_, hoehe_);
                    s.durchreichen();
                },
                &liste_);
        });
        p_ = std::make_unique<Pruefstand>(l);
    }

    std::vector<float> rechnen(const BGRABild& ein) {
        std::vector<float> werte(static_cast<size_t>(breite_) * hoehe_ * 4, -12345.0f);
        if (p_->rendern(ein, {"Pruefung"}, 0.5).breite == 0) return {};
        if (!aus_.rohAuslesen(werte.data(), werte.size() * sizeof(float))) return {};
        const auto& f = p_->nativ.fehler();
        EXPECT_FALSE(f.has_value()) << *f;
        return werte;
    }

private:
    int breite_;
    int hoehe_;
    std::string text_;
    std::unique_ptr<Shadereinstieg> eintrag_;
    Shadertext liste_;
    std::unique_ptr<Pruefstand> p_;
    Textur aus_;  // after the engine: destroyed while its context lives
};

}  // namespace glitch_test
