#include "NativZeitlupe.h"

#include "EffektSchritt.h"
#include "Zeit.h"

const Shadertext& NativZeitlupe::shader() const {
    static const Shadertext t;
    return t;
}

void NativZeitlupe::rendern(EffektSchritt& s) {
    if (!stand_.passt(s.ziel)) {
        stand_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
        letzte_ = -1;
    }
    if (!stand_) {
        s.durchreichen();
        return;
    }
    const double t = Zeit::jetzt();
    if (letzte_ < 0 || t - letzte_ >= 0.2) {
        s.kopieren(s.eingang, stand_);
        letzte_ = t;
    }
    s.kopieren(stand_, s.ziel);
}
