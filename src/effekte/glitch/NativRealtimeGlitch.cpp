/*
 * Random draws on the CPU fill one list of records per pass, and records left at zero mean that
 * the fault is off. The passes then run as a chain from the input through a_ and b_ to the target,
 * the last one also reading the previous output from letztes_. The finished target is copied back
 * to letztes_ for the next frame, and a change of size rebuilds all three textures.
 */
#include "NativRealtimeGlitch.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {
float glitchF(int64_t v) { return static_cast<float>(v); }
}  // namespace

const Shadertext& NativRealtimeGlitch::shader() const {
    static const Shadertext text{&shader::glitch::grRtVersatz, &shader::glitch::grRtBlock, &shader::glitch::grRtWelle};
    return text;
}

NativRealtimeGlitch::Plan NativRealtimeGlitch::planen(int w, int h, double jetzt) {
    Plan p;
    // Scales a centred draw by kIntensitaet and cuts towards zero: versetzt(20, 10) draws -10 to 9
    // and gives -7 to 6, versetzt(10, 5) gives -3 to 2.
    const auto versetzt = [this](uint64_t m, int64_t mitte) {
        return static_cast<float>(std::trunc(static_cast<double>(rng.modulo(m) - mitte) * kIntensitaet));
    };
    if (rng.gleich() < kIntensitaet) {
        p.versatz[0][0] = 1.0f;
        p.versatz[0][1] = versetzt(20, 10);
        p.versatz[0][2] = versetzt(10, 5);
        p.versatz[0][3] = versetzt(20, 10);
        p.versatz[1][0] = versetzt(10, 5);
    }
    if (rng.gleich() < 0.4) {
        p.versatz[1][1] = 1.0f;
        p.versatz[1][2] = glitchF(2 + rng.modulo(8));
        // Below 2^24 every whole number fits a float exactly, so the seed reaches the shader
        // unchanged.
        p.versatz[1][3] = glitchF(rng.modulo(1u << 24));
    }

    if (rng.gleich() < 0.2) {
        const int64_t teiler = rng.integers(5, 20);
        p.block[0][0] = 1.0f;
        p.block[0][1] = glitchF(std::max<int64_t>(1, w / teiler));
        p.block[0][2] = glitchF(std::max<int64_t>(1, h / teiler));
    }
    // The clock is asked before the generator, so no number is drawn during the pause. A miss
    // leaves letzterGrosser alone, and the next frame may try again.
    if (jetzt - letzterGrosser > kBandAbstand) {
        if (rng.gleich() < 0.6) {
            p.block[0][3] = 1.0f;
            // The inner maximum keeps the range from being empty in very low pictures: h = 1 gives
            // 0 to 1 instead of 0 to 0.
            p.block[1][0] = glitchF(rng.integers(h / 4, std::max(h / 4 + 1, 3 * h / 4)));
            p.block[1][1] = glitchF(10 + rng.modulo(40));
            p.block[1][2] = glitchF(rng.modulo(200) - 100);
            letzterGrosser = jetzt;
        }
    }
    if (rng.gleich() < 0.3) {
        p.block[1][3] = 1.0f;
        p.block[2][0] = glitchF(rng.modulo(1u << 24));
    }

    if (rng.gleich() < 0.2) {
        p.welle[0][0] = 1.0f;
        p.welle[0][1] = glitchF(3 + rng.modulo(7));
        p.welle[0][2] = glitchF(30 + rng.modulo(70));
    }
    if (rng.gleich() < 0.1) {
        const GRZufall::Rechteck r = rng.box(w, h, 1, w);
        p.welle[0][3] = 1.0f;
        p.welle[1] = Vier{glitchF(r.x), glitchF(r.y), glitchF(r.b), glitchF(r.h)};
    }
    if (rng.gleich() < 0.3) {
        p.welle[2][0] = 1.0f;
        p.welle[2][1] = static_cast<float>(0.3 * rng.gleich());
    }
    return p;
}

void NativRealtimeGlitch::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite(), h = s.ziel.hoehe();
    if (!letztes_.passt(w, h) || !a_.passt(w, h) || !b_.passt(w, h)) {
        letztes_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        a_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        b_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        if (!letztes_ || !a_ || !b_) {
            // Emptying one of the three is enough to make the next frame try again.
            letztes_ = Textur();
            Gpuprotokoll::schreibe("Realtime Glitch: textures cannot be made; the picture passes unchanged");
            s.durchreichen();
            return;
        }
        s.kopieren(s.eingang, letztes_);
    }
    const Plan p = planen(w, h, Zeit::jetzt());
    zeichner_.zeichnen(s, "grRtVersatz", &a_, {&s.eingang}, p.versatz);
    zeichner_.zeichnen(s, "grRtBlock", &b_, {&a_}, p.block);
    zeichner_.zeichnen(s, "grRtWelle", nullptr, {&b_, &letztes_}, p.welle);
    // Must follow the last pass, which still reads the older output from letztes_.
    s.kopieren(s.ziel, letztes_);
}
