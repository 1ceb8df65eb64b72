#pragma once
// "Kantenerkennung": Canny edges (thresholds 100 and 200, L1 magnitude, on
// the 8-bit grey picture) as white lines on black, in integer arithmetic as
// OpenCV computes them. OpenCV's stack-based hysteresis becomes eight
// tile-local passes: a candidate joins an edge when the chain that links it
// to a strong pixel lies within their reach.

#include "NativerEffekt.h"
#include "Textur.h"

class NativKanten : public EinfacherEffekt {
public:
    NativKanten() : EinfacherEffekt("Kantenerkennung", "Grundlagen") {}
    static constexpr int kHysteresePaesse = 8;

    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

private:
    Textur grau_;    // grey 0...255 (r16f: whole numbers up to 2048 are exact)
    Textur grad_;    // (magnitude 0...2040, direction 0...3)
    Textur karteA_;  // edge map: 1 strong, 0.5 candidate, 0 none
    Textur karteB_;  // the other map of the hysteresis ping-pong
};
