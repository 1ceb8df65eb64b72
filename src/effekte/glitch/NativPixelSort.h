#pragma once
// "Pixel-Sorting": inside every run of mid-bright pixels of a row (or, in
// alternating phases of 120 to 299 frames, of a column) the pixels are
// sorted from bright to dark; the brightness window drifts with two sines.
// One GPU group sorts one line with a bitonic network in group memory, so
// lines longer than 2048 pixels are not sorted. Effect worker thread only.

#include "GRZufall.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativPixelSort : public EinfacherEffekt {
public:
    NativPixelSort() : EinfacherEffekt("Pixel-Sorting", "Glitch") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // The brightness window of frame `zaehler`, cut towards zero.
    static int unten(int64_t zaehler);
    static int oben(int64_t zaehler);
    // The sorting network's width: the smallest power of two >= laenge, at least 2.
    static int netzBreite(int laenge);
    // The longest line that is sorted.
    static constexpr int kMaxLinie = 2048;

    // Counts one frame and flips the direction when its phase has run out.
    void schritt();

    // State between frames; public so tests can fix it and look in.
    GRZufall rng;
    int64_t zaehler = 0;
    bool senkrecht = false;
    int64_t bisWechsel = 150;

private:
    Textur sortiert_;
    GrZeichner zeichner_;
};
