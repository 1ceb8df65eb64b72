#pragma once
// "Film Lichtlecks": four soft, streaky light leaks wandering along the
// frame edge. A pure function of seed and time (and the bass level on
// "Bass"): scrubbing back reproduces a frame.

#include <cstdint>
#include <vector>

#include "NativFOBasis.h"

class NativFOLichtlecks : public NativFOBasis {
public:
    std::string name() const override { return "Film Lichtlecks"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

    // The nine records of fo_lecks; farbe, staerke, tempo are option positions.
    static std::vector<Vier> parameter(uint32_t saat, double zeit, float bass, int farbe, int staerke, int tempo);
    // The smooth time noise N_k(x) in [-1, 1].
    static double rauschen(uint32_t saat, int64_t k, double x);
};
