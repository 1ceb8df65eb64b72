/*
 * Keeps a held picture and moves it on by the motion found between the grey copies of the last and
 * the current input. rendern makes the grey copy first, then either restores the held picture on a
 * key frame or runs the motion and push passes. Both ways end by swapping the grey copies, so the
 * next frame compares against this one.
 */
#include "NativDatamosh.h"

#include <utility>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "glitch_shader.h"

const Shadertext& NativDatamosh::shader() const {
    static const Shadertext text{&shader::glitch::grDmKlein, &shader::glitch::grDmFluss,
                                 &shader::glitch::grDmSchieben};
    return text;
}

bool NativDatamosh::texturenMachen(int w, int h) {
    const int kw = kleinSeite(w), kh = kleinSeite(h);
    mosh_ = Textur::erzeugen({Texturformat::bgra8, w, h});
    kleinAlt_ = Textur::erzeugen({Texturformat::r16f, kw, kh});
    kleinNeu_ = Textur::erzeugen({Texturformat::r16f, kw, kh});
    fluss_ = Textur::erzeugen({Texturformat::rg32f, blockSeite(w), blockSeite(h)});
    if (mosh_ && kleinAlt_ && kleinNeu_ && fluss_) return true;
    // rendern tests only mosh_, so emptying it makes the next frame try again.
    mosh_ = Textur();
    return false;
}

std::vector<Vier> NativDatamosh::schiebeDaten(int bw, int bh) {
    double b = bloom;
    // A new bloom of 1.5 to 3 decays at once: 3.0 is used as 2.94. At 1 it rests.
    if (rng.gleich() < 0.01) b = 1.5 + 1.5 * rng.gleich();
    bloom = bloomWeiter(b);
    std::vector<Vier> daten{Vier{static_cast<float>(bloom), static_cast<float>(bw), static_cast<float>(bh), 0.0f}};
    if (rng.gleich() < 0.3) {
        const int64_t n = rng.integers(1, 6);
        for (int64_t k = 0; k < n; ++k) {
            const int64_t spalte = rng.modulo(static_cast<uint64_t>(bw));
            const int64_t zeile = rng.modulo(static_cast<uint64_t>(bh));
            daten.push_back(Vier{16.0f * static_cast<float>(spalte), 16.0f * static_cast<float>(zeile), 0.0f, 0.0f});
        }
        daten[0][3] = static_cast<float>(n);
    }
    return daten;
}

void NativDatamosh::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite(), h = s.ziel.hoehe();
    bool neu = false;
    if (!mosh_.passt(w, h)) {
        if (!texturenMachen(w, h)) {
            Gpuprotokoll::schreibe("Datamosh: textures cannot be made; the picture passes unchanged");
            s.durchreichen();
            return;
        }
        neu = true;
    }
    s.rechnen("grDmKlein", {&s.eingang, &kleinNeu_}, {}, kleinNeu_.breite(), kleinNeu_.hoehe());
    // New textures hold no picture yet, so they force a key frame.
    if (neu || bisKeyframe == 0) {
        s.kopieren(s.eingang, mosh_);
        s.kopieren(s.eingang, s.ziel);
        bisKeyframe = static_cast<int>(rng.integers(90, 240));
        std::swap(kleinAlt_, kleinNeu_);
        return;
    }
    --bisKeyframe;
    const int bw = fluss_.breite(), bh = fluss_.hoehe();
    // Usually 4, but sides under 64 get 16 grey pixels: 50 gives 3.125.
    const Vier skala{static_cast<float>(w) / static_cast<float>(kleinAlt_.breite()),
                     static_cast<float>(h) / static_cast<float>(kleinAlt_.hoehe()), 0.0f, 0.0f};
    zeichner_.rechnen(s, "grDmFluss", {&kleinAlt_, &kleinNeu_, &fluss_}, {skala}, bw * 13, bh * 13);
    zeichner_.zeichnen(s, "grDmSchieben", nullptr, {&mosh_, &fluss_, &s.eingang}, schiebeDaten(bw, bh));
    // The next frame pushes this result again, so the smear builds up until a key frame.
    s.kopieren(s.ziel, mosh_);
    std::swap(kleinAlt_, kleinNeu_);
}
