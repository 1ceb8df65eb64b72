#pragma once
// "Optik Vignette": darkening towards the corners by natural (cos^4)
// fall-off and the mechanical clipping of the aperture by the lens mount;
// "Petzval" adds a swirl, "Lomo" saturation and contrast.

#include <vector>

#include "NativFOBasis.h"

class NativFOVignette : public NativFOBasis {
public:
    std::string name() const override { return "Optik Vignette"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void rendern(EffektSchritt& s) override;

    // The two records of fo_vignette for lens `linse` and aperture `blende` (positions).
    static std::vector<Vier> parameter(int linse, int blende);
    // The area of the intersection of two circles (radii r1, r2, centres d apart).
    static double kreisSchnitt(double r1, double r2, double d);
};
