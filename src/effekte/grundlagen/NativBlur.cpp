#include "NativBlur.h"

#include "EffektSchritt.h"
#include "grundlagen_shader.h"

const Shadertext& NativBlur::shader() const {
    static const Shadertext t{&shader::grundlagen::blurGauss};
    return t;
}

void NativBlur::rendern(EffektSchritt& s) {
    if (!mitte_.passt(s.ziel)) mitte_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
    if (!mitte_) {
        s.durchreichen();
        return;
    }
    s.zeichnen("blurGauss", &mitte_, std::nullopt, Vier{1.0f, 0.0f, 0.0f, 0.0f});
    s.zeichnen("blurGauss", nullptr, std::vector<const Textur*>{&mitte_}, Vier{0.0f, 1.0f, 0.0f, 0.0f});
}
