#pragma once
// "Optik Linsenfehler": the faults of a simple lens: radial distortion,
// lateral colour over fourteen wavelength samples, edge blur, fall-off and
// veiling glare. The picture is zoomed so the corners never sample outside it.

#include <vector>

#include "NativFOBasis.h"

class NativFOLinsenfehler : public NativFOBasis {
public:
    std::string name() const override { return "Optik Linsenfehler"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

    // The two records of fo_linse for lens `objektiv` and strength `staerke` (positions).
    static std::vector<Vier> parameter(int objektiv, int staerke);
};
