/*
 * Draws a kaleidoscope and blends it with the previous output, kept in rueck_. The copy into
 * rueck_ must come last, when the target is complete; rueckDa_ tells whether it holds a picture
 * yet.
 */
#include "NativKaleidoskopTunnel.h"

#include <array>
#include <cmath>

#include "EffektSchritt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

const Shadertext& NativKaleidoskopTunnel::shader() const {
    static const Shadertext t{&shader::gemischt::gmtKaleido, &shader::gemischt::gmtTunnel};
    return t;
}

Vier NativKaleidoskopTunnel::schritt() {
    static constexpr std::array<int, 5> kSegmente{4, 6, 8, 10, 12};
    // The first draw comes at frame 240 and may return the count already in use.
    if (wechsel_.schritt(zufall_, 150, 399)) segmente_ = kSegmente[static_cast<size_t>(zufall_.ganz(0, 4))];
    const float n = static_cast<float>(wechsel_.zaehler);
    return Vier{n, static_cast<float>(segmente_), 0.6f + 1.2f * std::sin(0.005f * n), 0.0f};
}

void NativKaleidoskopTunnel::rendern(EffektSchritt& s) {
    if (!rueck_.passt(s.ziel)) {
        rueck_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
        kaleido_ = s.gpu.zielTextur(s.ziel.breite(), s.ziel.hoehe());
        rueckDa_ = false;
        // Dropping rueck_ as well lets it stand for both textures in the tests below.
        if (!kaleido_) rueck_ = Textur();
    }
    // Advances even when the textures are missing, so the schedule keeps time.
    const Vier extra = schritt();
    if (!rueck_) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }
    if (rueckDa_) {
        s.zeichnen("gmtKaleido", &kaleido_, std::nullopt, extra);
        s.zeichnen("gmtTunnel", nullptr, std::vector<const Textur*>{&kaleido_, &rueck_}, extra);
    } else {
        s.zeichnen("gmtKaleido", nullptr, std::nullopt, extra);
        rueckDa_ = true;
    }
    s.kopieren(s.ziel, rueck_);
}
