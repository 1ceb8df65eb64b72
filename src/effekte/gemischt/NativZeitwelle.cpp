/*
 * Records each frame as one layer of a texture array used as a ring, then draws the picture by
 * letting the gmzWelle pass pick among the layers. Large frames go through a small copy and a
 * small result that is finally copied to the full size. Recording comes before drawing, so the
 * newest layer is part of the choice.
 */
#include "NativZeitwelle.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

const Shadertext& NativZeitwelle::shader() const {
    static const Shadertext t{&shader::gemischt::gmzVerkleinern, &shader::gemischt::gmzWelle};
    return t;
}

NativZeitwelle::Verlauf NativZeitwelle::verlauf(int b, int h) {
    // One factor scales both sides so that the area fits: 1280 x 720 gives sqrt(230400 / 921600) =
    // 0.5 and so 640 x 360. Sides are cut to whole pixels and never fall below 8.
    const double s = std::sqrt(230400.0 / (static_cast<double>(b) * static_cast<double>(h)));
    const double f = std::min(s, 1.0);
    return Verlauf{std::max(8, static_cast<int>(b * f)), std::max(8, static_cast<int>(h * f)), s < 1.0};
}

void NativZeitwelle::rendern(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    const Verlauf v = verlauf(b, h);

    const Textur* aufnahme = &s.eingang;
    if (v.verkleinert) {
        if (!klein_.passt(v.breite, v.hoehe)) {
            klein_ = s.gpu.zielTextur(v.breite, v.hoehe);
            ergebnisKlein_ = s.gpu.zielTextur(v.breite, v.hoehe);
            // Both small textures stand or fall together, so testing klein_ alone is enough below.
            if (!ergebnisKlein_) klein_ = Textur();
        }
        if (!klein_) {
            gmOhneSpeicher(s, name(), gemeldet_);
            return;
        }
        s.zeichnen("gmzVerkleinern", &klein_, std::nullopt,
                   Vier{static_cast<float>(b) / static_cast<float>(v.breite),
                        static_cast<float>(h) / static_cast<float>(v.hoehe), 0.0f, 0.0f});
        aufnahme = &klein_;
    }

    if (!speicher_.passt(v.breite, v.hoehe)) {
        speicher_ = Textur::erzeugen({Texturformat::bgra8, v.breite, v.hoehe, kRing});
        if (!speicher_) {
            gmOhneSpeicher(s, name(), gemeldet_);
            return;
        }
        // The ring starts filled with the first frame.
        for (int i = 0; i < kRing; ++i) gmInSchicht(*aufnahme, speicher_, i);
        // The regular step below records the same frame again, so the first draw sees head 1 and a
        // fill of 2.
        kopf_ = 0;
        gefuellt_ = 1;
    }
    kopf_ = (kopf_ + 1) % kRing;
    gmInSchicht(*aufnahme, speicher_, kopf_);
    gefuellt_ = std::min(gefuellt_ + 1, kRing);

    if (wechsel_.schritt(zufall_, 200, 359)) modus_ = (modus_ + 1) % 4;
    const Vier extra{0.03f * static_cast<float>(wechsel_.zaehler), static_cast<float>(modus_),
                     static_cast<float>(kopf_), static_cast<float>(gefuellt_)};
    const std::vector<const Textur*> ring{&speicher_};
    if (v.verkleinert) {
        s.zeichnen("gmzWelle", &ergebnisKlein_, ring, extra);
        s.zeichnen("effektKopie", nullptr, std::vector<const Textur*>{&ergebnisKlein_});
    } else {
        s.zeichnen("gmzWelle", nullptr, ring, extra);
    }
}
