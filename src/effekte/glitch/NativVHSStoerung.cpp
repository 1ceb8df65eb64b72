/*
 * Works on a reduced band of the picture. The input is averaged into ycc_ and, more coarsely, into
 * chroma_; a tape and disturbance stage turns these into vor_, and a blur mixes in the ghost from
 * letztes_. signalSaetze and stoerSaetze turn the frame number, the kept state and random draws
 * into shader records. Even and odd frames take different routes, and the ghost is renewed on even
 * frames. The result goes to the target directly or through a final resize.
 */
#include "NativVHSStoerung.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {
// Half to even, whatever the rounding mode.
double rint2(double x) {
    const double f = std::floor(x), d = x - f;
    if (d < 0.5) return f;
    if (d > 0.5) return f + 1.0;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}
// Each call uses up one value of the generator, so adding or removing one shifts all later draws.
int bit(GRZufall& r) { return static_cast<int>(r.naechster() % 2); }
}  // namespace

const Shadertext& NativVHSStoerung::shader() const {
    static const Shadertext t{&shader::glitch::grVhsFlaeche, &shader::glitch::grVhsFlaeche1, &shader::glitch::grVhsChroma,
                              &shader::glitch::grVhsSignal,  &shader::glitch::grVhsBand,     &shader::glitch::grVhsStoer,
                              &shader::glitch::grVhsStoerB,  &shader::glitch::grVhsWeich1,   &shader::glitch::grVhsWeich3,
                              &shader::glitch::grVhsWeich5,  &shader::glitch::grHochLinear};
    return t;
}

// The tighter limit sets one factor for both sides, and 1.0 prevents enlarging: 1920 x 1080 gives
// 0.2 and so 384 x 216.
std::pair<int, int> NativVHSStoerung::band(int breite, int hoehe) {
    const double W = std::max(1, breite), H = std::max(1, hoehe);
    const double s = std::min({384.0 / W, 432.0 / H, 1.0});
    return {std::max(1, static_cast<int>(rint2(W * s))), std::max(1, static_cast<int>(rint2(H * s)))};
}

// Colour is much coarser across than down: a band of 384 x 216 gives 55 x 108. The outer maximum
// keeps a side that rounds to 0 at one pixel.
std::pair<int, int> NativVHSStoerung::chroma(int w, int h) {
    return {std::max(1, std::min(w, static_cast<int>(rint2(w / 7.0)))),
            std::max(1, std::min(h, static_cast<int>(rint2(h / 2.0))))};
}

// Whole-number arithmetic with 14 fraction bits, where 8192 is the half for rounding. The three
// weights of y add up to 16384, so a grey keeps its value and gets 128 for both colour parts. Pure
// red (255, 0, 0) gives y = 76, cr = 256 clamped to 255, and cb = 85.
std::array<int, 3> NativVHSStoerung::ycc(int r, int g, int b) {
    const int y = (4899 * r + 9617 * g + 1868 * b + 8192) >> 14;
    const int cr = ((r - y) * 11682 + (128 << 14) + 8192) >> 14;
    const int cb = ((b - y) * 9241 + (128 << 14) + 8192) >> 14;
    return {std::clamp(y, 0, 255), std::clamp(cr, 0, 255), std::clamp(cb, 0, 255)};
}

// The way back from ycc, with 128 as the colourless centre. The red example 76, 255, 85 returns as
// 254, 0, 0: rounding and clamping cost one step.
std::array<int, 3> NativVHSStoerung::rgb(int y, int cr, int cb) {
    const int c = cr - 128, d = cb - 128;
    return {std::clamp(y + ((22987 * c + 8192) >> 14), 0, 255),
            std::clamp(y + ((-5636 * d - 11698 * c + 8192) >> 14), 0, 255),
            std::clamp(y + ((29049 * d + 8192) >> 14), 0, 255)};
}

std::vector<Vier> NativVHSStoerung::signalSaetze(long long z, int w, int h, GRZufall& rng) {
    std::vector<Vier> d(3, Vier{});
    // The seed is drawn in every frame, whether or not the strips below are active, so the
    // generator's sequence does not depend on them.
    d[0] = Vier{float(w), float(h), float(z), float(rng.naechster() & 0xFFFFFF)};
    // Active for three frames out of 29, at a start row that wraps around the height. At z = 29
    // and h = 216 it starts at row 203, is 16 rows thick, and is cut off at 216.
    if (h >= 5 && z % 29 <= 2) {
        const int o = static_cast<int>((7 * z) % h), t = h < 26 ? 2 : h / 13;
        d[2] = Vier{1, float(o), float(std::min(o + t, h)), 6};
    }
    // Active for two frames out of 17, at the lower edge: h = 216 and w = 384 give start row 204
    // and the value 12.
    if (h >= 6 && z % 17 <= 1) d[1] = Vier{1, float(h - (h < 36 ? 2 : h / 18)), float(w < 30 ? 1 : w / 30), 0};
    return d;
}

// Records have fixed places, and unused ones stay zero. Lists start at index 5 (up to 2 entries),
// 7 (up to 14), 22 (up to 9) and 32 (up to 2), so kStoerSaetze must be at least 34. Their counts,
// or the row range for the list at 7, stand in records 3 and 4. Moving a list means changing the
// shaders that read it.
std::vector<Vier> NativVHSStoerung::stoerSaetze(Zustand& st, int w, int h, double jetzt, GRZufall& rng) {
    std::vector<Vier> d(kStoerSaetze, Vier{});
    const long long z = st.zaehler;
    const double zd = static_cast<double>(z);
    d[0] = Vier{float(w), float(h), float(rng.naechster() & 0xFFFFFF), z % 2 == 0 ? 1.0f : 0.0f};
    // The centre wanders between about 0.3 and 0.5 of the height. For h = 216, frame 1 has centre
    // 86 and half height 5, so rows 81 to 91.
    const int mitte = static_cast<int>(0.4 * h + 0.1 * h * std::sin(0.02 * zd));
    const int halb = static_cast<int>(0.05 * h) / 2;
    d[1][2] = float(std::max(0, mitte - halb));
    d[1][3] = float(std::min(mitte + halb, h));
    if (rng.gleich() < 0.015) {
        const int y = static_cast<int>(rng.integers(0, h));
        const int dicke = 1 + bit(rng);
        const double m = rng.gleich();
        // Kinds 1, 2 and 3 come with chances of 30, 30 and 40 percent; kind 3 alone draws a shift,
        // from -15 to 14.
        const int art = m < 0.3 ? 1 : m < 0.6 ? 2 : 3;
        const int versatz = art == 3 ? static_cast<int>(rng.naechster() % 30) - 15 : 0;
        d[2] = Vier{float(art), float(y), float(std::min(y + dicke, h)), float(versatz)};
    }
    if (rng.gleich() < 0.1) {
        const int anzahl = 1 + bit(rng);
        for (int i = 0; i < anzahl; ++i) {
            const int breite = 1 + bit(rng);
            const int x = static_cast<int>(rng.integers(0, w - breite));
            const int staerke = static_cast<int>(rng.naechster() % 20) + 10;
            d[5 + i] = Vier{float(x), float(breite), float(staerke), 0};
        }
        d[3][0] = float(anzahl);
    }
    // Tracking moves on even frames only; on odd frames both values stay zero. The offset steps by
    // one in about half of the even frames, is held within 12 either way, and returns to 0 every
    // 120 frames.
    if (z % 2 == 0) {
        if (rng.gleich() < 0.01) st.trackingRichtung = -st.trackingRichtung;
        if (z % 120 == 0) st.trackingVersatz = 0;
        const int schritt = bit(rng) == 1 ? st.trackingRichtung : 0;
        st.trackingVersatz = std::clamp(st.trackingVersatz + schritt, -12, 12);
        d[1][0] = float(st.trackingVersatz);
        d[1][1] = float(static_cast<int>(3.5 * std::sin(0.03 * zd)));
    }
    // Row 0 is a valid start, so -1 marks that no block is disturbed.
    d[4][0] = d[4][1] = -1;
    // The draw comes first and is used up even while the pause of 1.5 seconds still runs.
    if (rng.gleich() < 0.07 && jetzt - st.letzterGrosser > 1.5) {
        const int erste = static_cast<int>(rng.randInt(0, h - 20));
        const int laenge = static_cast<int>(rng.naechster() % 10) + 5;
        const int ende = std::min(h, erste + laenge);
        d[4][0] = float(erste);
        d[4][1] = float(ende);
        for (int i = erste; i < ende; ++i) {
            // The reach rises to the middle of the block and falls again: with erste = 100 and
            // laenge = 10 it is 0 at row 100 and 15 at row 105. Rows with a reach below 1 skip the
            // draw, which would otherwise divide by zero.
            const int a = static_cast<int>((1.0 - std::abs(i - (erste + ende) / 2.0) / (laenge / 2.0)) * 15.0);
            const int zittern = a < 1 ? 0 : static_cast<int>(rng.naechster() % static_cast<uint64_t>(2 * a)) - a;
            d[7 + i - erste][0] = float(zittern);
        }
        st.letzterGrosser = jetzt;
    }
    if (rng.gleich() < 0.15) {
        const int anzahl = static_cast<int>(rng.naechster() & 7) + 2;
        d[4][2] = float(anzahl);
        for (int i = 0; i < anzahl; ++i) {
            const int farbe = static_cast<int>(rng.naechster() & 3);
            const int x = static_cast<int>(rng.naechster() % static_cast<uint64_t>(w));
            const int y = static_cast<int>(rng.naechster() % static_cast<uint64_t>(h));
            const int r = 1 + bit(rng);
            d[22 + i] = Vier{float(x), float(y), float(r), float(farbe)};
        }
    }
    d[3][1] = float(1.1 + 0.1 * std::sin(0.05 * zd));
    // The phase is kept in the state, so the pumping runs on smoothly from frame to frame.
    st.pumpPhase += 0.03;
    d[3][2] = float(1.0 + 0.08 * (std::sin(st.pumpPhase) + 0.3 * std::sin(2.7 * st.pumpPhase)));
    if (rng.gleich() < 0.2) {
        const int anzahl = 1 + bit(rng);
        d[4][3] = float(anzahl);
        for (int i = 0; i < anzahl; ++i) {
            const int von = static_cast<int>(rng.naechster() % static_cast<uint64_t>(h));
            const int laenge = 1 + bit(rng);
            const double faktor = 0.8 + 0.4 * rng.gleich();
            d[32 + i] = Vier{float(von), float(std::min(h, von + laenge)), float(faktor), 0};
        }
    }
    return d;
}

Vier NativVHSStoerung::weichSatz(long long z) {
    const double zd = static_cast<double>(z);
    // The sine is cut towards zero and the last bit set, so the size is odd: frame 1 gives k = 3
    // and size 3, frame 40 gives k = 4 and size 5, frame 150 gives k = 2 and again size 3.
    const int k = static_cast<int>(2.0 * std::sin(0.03 * zd)) + 3;
    const int groesse = k < 2 ? 1 : (k | 1);
    return Vier{float(groesse), z >= 2 ? 1.0f : 0.0f, float(0.85 + 0.05 * std::sin(0.02 * zd)), 0};
}

void NativVHSStoerung::rendern(EffektSchritt& s) {
    const int W = s.eingang.breite(), H = s.eingang.hoehe();
    const auto [w, h] = band(W, H);
    const auto [cw, ch] = chroma(w, h);
    if (!ycc_ || groesse != std::pair{W, H}) {
        ycc_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        chroma_ = Textur::erzeugen({Texturformat::bgra8, cw, ch});
        signal_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        band_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        vor_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        nach_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        letztes_ = Textur::erzeugen({Texturformat::bgra8, w, h});
        if (!ycc_ || !chroma_ || !signal_ || !band_ || !vor_ || !nach_ || !letztes_) {
            Gpuprotokoll::schreibe("VHS Störung: Texturen können nicht angelegt werden");
            // ycc_ stands for the whole set; while it is empty, each frame tries again.
            ycc_ = Textur();
            return s.durchreichen();
        }
        groesse = {W, H};
        // A new size starts the counter afresh, so z == 1 fills the new ghost texture.
        // letzterGrosser stays, as it is a clock time and not a frame count.
        zustand.zaehler = 0;
        zustand.trackingVersatz = 0;
        zustand.trackingRichtung = 1;
        zustand.pumpPhase = 0;
    }
    const double jetzt = Zeit::jetzt();
    const long long z = ++zustand.zaehler;
    zeichner_.zeichnen(s, W == w && H == h ? "grVhsFlaeche1" : "grVhsFlaeche", &ycc_, {&s.eingang}, {Vier{float(w), float(h), 0, 0}});
    zeichner_.zeichnen(s, "grVhsChroma", &chroma_, {&ycc_}, {Vier{float(cw), float(ch), 0, 0}});
    // Draws from rng before stoerSaetze does; swapping the two calls would change every random
    // picture.
    const std::vector<Vier> signal = signalSaetze(z, w, h, rng);
    // The first frame's signal is the first ghost; later frames play the
    // signal back inside the tape pass, where each pixel reads it once.
    if (z == 1) {
        zeichner_.zeichnen(s, "grVhsSignal", &signal_, {&ycc_, &chroma_}, signal);
        s.kopieren(signal_, letztes_);
    }
    const std::vector<Vier> stoer = stoerSaetze(zustand, w, h, jetzt, rng);
    // The disturbance records come first and the signal records follow from index kStoerSaetze.
    // From here the name hides the function band, already called above.
    std::vector<Vier> band = stoer;
    band.insert(band.end(), signal.begin(), signal.end());
    // Odd frames read the tape once per pixel and work it out in the
    // disturbance pass itself; even frames bleed colour over a tape pass.
    if (z % 2 == 0) {
        zeichner_.zeichnen(s, "grVhsBand", &band_, {&ycc_, &chroma_}, band);
        zeichner_.zeichnen(s, "grVhsStoerB", &vor_, {&band_}, stoer);
    } else {
        zeichner_.zeichnen(s, "grVhsStoer", &vor_, {&ycc_, &chroma_}, band);
    }
    // The blur writes runs of kLauf pixels; when the band has the frame's
    // size it writes the frame as well, and the resize is left out.
    const bool direkt = s.ziel.breite() == w && s.ziel.hoehe() == h;
    // One program per kernel size (1, 3 or 5): fixed loops, constant weights.
    const Vier weich = weichSatz(z);
    const char* weichName = weich[0] < 2 ? "grVhsWeich1" : weich[0] < 4 ? "grVhsWeich3" : "grVhsWeich5";
    // The width is rounded up to whole runs, so a last, partly filled run is still written.
    zeichner_.rechnen(s, weichName, {&vor_, &letztes_, &nach_, direkt ? &s.ziel : &nach_}, {weich},
                      (w + kLauf - 1) / kLauf, h);
    // Even frames keep the result as the ghost by trading the two textures
    // instead of copying; the next blur writes over the old ghost.
    if (z % 2 == 0) std::swap(nach_, letztes_);
    // After the swap, an even frame's fresh picture is in letztes_, while an odd frame's is still
    // in nach_.
    if (!direkt) s.zeichnen("grHochLinear", nullptr, std::vector<const Textur*>{z % 2 == 0 ? &letztes_ : &nach_});
}
