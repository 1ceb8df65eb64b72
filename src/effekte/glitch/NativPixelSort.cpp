/*
 * Each frame makes sure the result texture fits the target, advances the frame counter and the
 * direction, and derives the brightness window from the counter. One compute pass then sorts the
 * lines into sortiert_, and a draw copies that to the target. A failed texture or an overlong line
 * passes the input through instead.
 */
#include "NativPixelSort.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "glitch_shader.h"

namespace {
// Threads per group of the sorting kernel (its local size): each thread
// takes its share of the N / 2 pairs, which gives the same network.
constexpr int kFaeden = 8;
}  // namespace

const Shadertext& NativPixelSort::shader() const {
    static const Shadertext text{&shader::glitch::grPsSortieren, &shader::glitch::grKopieNah};
    return text;
}

// Swings between 20 and 120 while oben stays between 190 and 240, so the window cannot turn inside
// out.
int NativPixelSort::unten(int64_t zaehler) {
    return static_cast<int>(std::trunc(std::sin(static_cast<double>(zaehler) * 0.02) * 50.0 + 70.0));
}

int NativPixelSort::oben(int64_t zaehler) {
    return static_cast<int>(std::trunc(std::sin(0.7 * static_cast<double>(zaehler) * 0.02) * 25.0 + 215.0));
}

int NativPixelSort::netzBreite(int laenge) {
    int n = 2;
    while (n < laenge) n *= 2;
    return n;
}

void NativPixelSort::schritt() {
    ++zaehler;
    if (--bisWechsel <= 0) {
        senkrecht = !senkrecht;
        bisWechsel = rng.integers(120, 300);
    }
}

void NativPixelSort::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite(), h = s.ziel.hoehe();
    if (!sortiert_.passt(std::max(1, w), std::max(1, h))) {
        sortiert_ = Textur::erzeugen({Texturformat::bgra8, std::max(1, w), std::max(1, h)});
        if (!sortiert_) {
            Gpuprotokoll::schreibe("Pixel-Sorting: texture cannot be made; the picture passes unchanged");
            s.durchreichen();
            return;
        }
    }
    // Runs before the length test, so phases go on during frames that pass unchanged: a 2560 x
    // 1440 picture passes in row phases and is sorted in column phases.
    schritt();
    const int laenge = senkrecht ? h : w;
    if (laenge > kMaxLinie) {
        s.durchreichen();
        return;
    }
    const int n = netzBreite(laenge);
    const Vier satz{senkrecht ? 1.0f : 0.0f, static_cast<float>(unten(zaehler)), static_cast<float>(oben(zaehler)),
                    static_cast<float>(n)};
    const int linien = senkrecht ? w : h;
    // The size counts threads, not groups: 1080 lines ask for 8640 threads, one group per line.
    zeichner_.rechnen(s, "grPsSortieren", {&s.eingang, &sortiert_}, {satz}, linien * kFaeden, 1);
    s.zeichnen("grKopieNah", nullptr, std::vector<const Textur*>{&sortiert_});
}
