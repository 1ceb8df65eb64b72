#pragma once
// A laboratory for a family's kernel head: runs `vec4 pruefung(ivec2 p)`,
// with the head and a sampler `eingang` at unit 0 in front, over breite x
// hoehe cells through the real engine and returns its four floats per cell,
// row-major. The kernel compiles once per laboratory.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GpuTestHilfen.h"

namespace effekt_test {

class KopfLabor {
public:
    KopfLabor(std::string_view kopf, std::string eintrag, const std::string& funktion, int breite, int hoehe)
        : breite_(breite), hoehe_(hoehe), name_(std::move(eintrag)) {
        text_ = "#line 100001 1\n" + std::string(kopf) +
                "layout(local_size_x = 16, local_size_y = 16) in;\n"
                "layout(binding = 0) uniform sampler2D eingang;\n"
                "layout(binding = 1, rgba32f) uniform writeonly image2D aus;\n" +
                funktion +
                "\nvoid main() {\n"
                "    ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                "    if (imGitter(p)) imageStore(aus, p, pruefung(p));\n"
                "}\n";
        eintrag_ = std::make_unique<Shadereinstieg>(Shadereinstieg{name_, Stufe::compute, text_, kTestdateien});
        liste_ = Shadertext{eintrag_.get()};
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>(
                "Pruefung",
                [this](EffektSchritt& s) {
                    if (!aus_.passt(breite_, hoehe_)) aus_ = Textur::erzeugen({Texturformat::rgba32f, breite_, hoehe_});
                    s.rechnen(name_, {ersatz ? &ersatz : &s.eingang, &aus_}, {}, breite_, hoehe_, extra_);
                    s.durchreichen();
                },
                &liste_);
        });
        p_ = std::make_unique<Pruefstand>(l);
    }

    std::vector<float> rechnen(const BGRABild& ein, std::optional<Vier> extra = std::nullopt) {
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
    std::string name_;
    std::optional<Vier> extra_;
    std::string text_;
    std::unique_ptr<Shadereinstieg> eintrag_;
    Shadertext liste_;
    std::unique_ptr<Pruefstand> p_;
    Textur aus_;  // after the engine: destroyed while its context lives

public:
    Textur ersatz;  // read at unit 0 in place of the input when made
};

}  // namespace effekt_test
