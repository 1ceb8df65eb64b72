#pragma once
// "Datamosh": a compressed video that lost its key frames. The held picture
// `mosh` is pushed along the live input's block motion (block matching on a
// quarter-size grey copy), now and then with an exaggerated bloom, and a few
// fresh blocks let the live picture through; every 90 to 239 frames a key
// frame restores the real picture. Decisions on the CPU from `rng`, the
// picture work on the GPU. Effect worker thread only.

#include <vector>

#include "GRZufall.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativDatamosh : public EinfacherEffekt {
public:
    NativDatamosh() : EinfacherEffekt("Datamosh", "Glitch") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // The records of the push pass for one moshed frame: draws the bloom and
    // the fresh blocks from `rng` and advances `bloom` (bw x bh macroblocks).
    std::vector<Vier> schiebeDaten(int bw, int bh);

    // One frame's bloom decay: (b - 1) x 0.97 + 1.
    static double bloomWeiter(double b) { return (b - 1.0) * 0.97 + 1.0; }
    // Sizes from the target: grey copies kw x kh, block field bw x bh.
    static int kleinSeite(int n) { return n < 64 ? 16 : n / 4; }
    static int blockSeite(int n) { return n < 16 ? 1 : n / 16; }

    // State between frames; public so tests can fix the generator and look in.
    GRZufall rng;
    int bisKeyframe = 0;
    double bloom = 1.0;

private:
    bool texturenMachen(int w, int h);

    Textur mosh_;
    Textur kleinAlt_;
    Textur kleinNeu_;
    Textur fluss_;
    GrZeichner zeichner_;
};
