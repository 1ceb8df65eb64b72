#pragma once
// The common frame of the three line styles (pencil, woodcut, chalk): the
// analysis with the tensor, two blur levels "a" and "b" of the reduced copy
// for contours, optionally the wide surroundings for local tone, and one
// output pass over "a", "b", the tensor, the noise tile (and the
// surroundings).

#include "KmEffekt.h"

class KmStrichEffekt : public KmEffekt {
public:
    // Sigmas (scaled by s5 = max(0.5, s)) and whether the surroundings are made.
    struct Vorbereitung {
        float tensor;
        float a;
        float b;
        bool umgebung;
    };
    // The surroundings' two Gaussians, in analysis pixels (not scaled).
    static constexpr float kUmgebungSigma = 8.0f;

    struct Plan {
        float s;
        float tensorSigma;
        float aSigma;
        float bSigma;
        bool umgebung;
    };
    static Plan plan(int zielHoehe, const Vorbereitung& v);

    using KmEffekt::KmEffekt;

protected:
    // Prepares the analysis and draws `kernel` with `extra`; false when a
    // texture could not be made.
    bool zeichnen(EffektSchritt& s, const Vorbereitung& v, const char* kernel, Vier extra);
};
