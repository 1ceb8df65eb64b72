#include "NativMosaik.h"

#include "EffektSchritt.h"
#include "NativeBildeffekte.h"
#include "grundlagen_shader.h"

const Shadertext& NativMosaik::shader() const {
    static const Shadertext t{&shader::grundlagen::mosaik};
    return t;
}

void NativMosaik::rendern(EffektSchritt& s) {
    if (!gespeichert_.passt(s.ziel)) {
        gespeichert_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
        gestartet_ = false;
    }
    if (!gespeichert_) {
        s.durchreichen();
        return;
    }
    // A new chain starts the grid again (a time jump does not).
    if (s.bibliothek.kettenWechsel() != kette_) {
        kette_ = s.bibliothek.kettenWechsel();
        gestartet_ = false;
    }
    const float zelle = static_cast<float>(s.bibliothek.zelle() % 9);
    s.zeichnen("mosaik", nullptr, std::vector<const Textur*>{&s.eingang, &gespeichert_},
               Vier{zelle, gestartet_ ? 1.0f : 0.0f, 0.0f, 0.0f});
    s.kopieren(s.ziel, gespeichert_);
    gestartet_ = true;
}
