#pragma once
// "Film Technicolor": dye-transfer printing from separate colour records
// (three strips, or two colours without a blue of its own) whose
// registration drifts slowly on Lissajous paths. A pure function of seed and
// time: scrubbing back reproduces a frame.

#include <cstdint>
#include <vector>

#include "NativFOBasis.h"

class NativFOTechnicolor : public NativFOBasis {
public:
    std::string name() const override { return "Film Technicolor"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

    // The three records of fo_technicolor.
    static std::vector<Vier> parameter(uint32_t saat, double zeit, double hoehe, bool zweiFarben, bool versetzt,
                                       bool mild);
};
