#include "NativKanten.h"

#include "EffektSchritt.h"
#include "grundlagen_shader.h"

const Shadertext& NativKanten::shader() const {
    static const Shadertext t{&shader::grundlagen::kantenGrau, &shader::grundlagen::kantenSobel,
                              &shader::grundlagen::kantenNMS, &shader::grundlagen::kantenHysterese,
                              &shader::grundlagen::kantenAusgabe};
    return t;
}

void NativKanten::rendern(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    if (!grau_.passt(b, h)) {
        grau_ = Textur::erzeugen({Texturformat::r16f, b, h});
        grad_ = Textur::erzeugen({Texturformat::rg16f, b, h});
        karteA_ = Textur::erzeugen({Texturformat::r8, b, h});
        karteB_ = Textur::erzeugen({Texturformat::r8, b, h});
        if (!grau_ || !grad_ || !karteA_ || !karteB_) grau_ = Textur();
    }
    if (!grau_) {
        s.durchreichen();
        return;
    }
    s.rechnen("kantenGrau", {&s.eingang, &grau_});
    s.rechnen("kantenSobel", {&grau_, &grad_});
    s.rechnen("kantenNMS", {&grad_, &karteA_});
    for (int i = 0; i < kHysteresePaesse; ++i) {
        if (i % 2 == 0)
            s.rechnen("kantenHysterese", {&karteA_, &karteB_});
        else
            s.rechnen("kantenHysterese", {&karteB_, &karteA_});
    }
    s.zeichnen("kantenAusgabe", nullptr, std::vector<const Textur*>{&karteA_});
}
