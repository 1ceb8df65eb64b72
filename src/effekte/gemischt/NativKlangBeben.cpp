/*
 * Lets GmeBeben decide the frame on the CPU, uploads its three records and runs the draw passes
 * that read them: warp the picture, draw the ring, blur it in two passes, then combine. Each pass
 * needs the textures written before it.
 */
#include "NativKlangBeben.h"

#include <cmath>
#include <numbers>

#include "EffektSchritt.h"
#include "GmDurchgang.h"
#include "gemischt_shader.h"

namespace {

// The record into its buffer (orphaning the storage a pass may still read).
template <size_t N>
const Puffer* laden(Puffer& p, const std::array<float, N>& werte) {
    // The buffer is made on first use; null means it could not be made or filled.
    if (!p) p = Puffer::erzeugen(sizeof(werte));
    if (!p || !p.neuBeschreiben(werte.data(), sizeof(werte))) return nullptr;
    return &p;
}

}  // namespace

const Shadertext& NativKlangBeben::shader() const {
    static const Shadertext t{&shader::gemischt::gmeBeben, &shader::gemischt::gmeRing, &shader::gemischt::gmeGauss,
                              &shader::gemischt::gmeFertig};
    return t;
}

void NativKlangBeben::rendern(EffektSchritt& s) {
    const int b = s.ziel.breite();
    const int h = s.ziel.hoehe();
    if (!gewarpt_.passt(b, h)) {
        gewarpt_ = s.gpu.zielTextur(b, h);
        ring_ = s.gpu.zielTextur(b, h);
        tmp_ = s.gpu.zielTextur(b, h);
        glow_ = s.gpu.zielTextur(b, h);
        // gewarpt_ stands for all four textures, so losing one drops it.
        if (!ring_ || !tmp_ || !glow_) gewarpt_ = Textur();
    }
    // Runs before the memory check, so onsets and the ring's turn go on through frames that cannot
    // be drawn.
    beben_.schritt(s.u.pegel, s.u.bass, s.u.mitte, s.u.hoehen, b, h, zufall_, records_);

    const Puffer* beben = laden(bebenPuffer_, records_.beben);
    const Puffer* ring = laden(ringPuffer_, records_.ring);
    const Puffer* fertig = laden(fertigPuffer_, records_.fertig);
    if (!gewarpt_ || !beben || !ring || !fertig) {
        gmOhneSpeicher(s, name(), gemeldet_);
        return;
    }
    gmZeichnen(s, "gmeBeben", &gewarpt_, {&s.eingang}, {beben});
    // The ring's turn tells its kernel which segments can reach a pixel.
    const double drehung = std::fmod(0.02 * static_cast<double>(beben_.zaehler), 2.0 * std::numbers::pi);
    gmZeichnen(s, "gmeRing", &ring_, {}, {ring}, Vier{static_cast<float>(drehung), 0.0f, 0.0f, 0.0f});
    gmZeichnen(s, "gmeGauss", &tmp_, {&ring_}, {ring}, Vier{1.0f, 0.0f, 0.0f, 0.0f});
    gmZeichnen(s, "gmeGauss", &glow_, {&tmp_}, {ring}, Vier{0.0f, 1.0f, 1.0f, 0.0f});
    gmZeichnen(s, "gmeFertig", nullptr, {&gewarpt_, &glow_, &ring_}, {fertig});
}
