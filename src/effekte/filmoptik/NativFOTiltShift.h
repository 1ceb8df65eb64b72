#pragma once
// "Optik Tilt-Shift": the miniature look. A tilted horizontal band stays
// sharp, the blur grows linearly away from it with bright hexagonal bokeh,
// colours are boosted; optionally at 8 pictures per second of effect time.

#include <vector>

#include "NativFOBasis.h"
#include "NativFOBildrate.h"
#include "NativFOTexturen.h"
#include "Puffer.h"

class NativFOTiltShift : public NativFOBasis {
public:
    std::string name() const override { return "Optik Tilt-Shift"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;

    // The four depth-of-field records for target height `hoehe`, "lage" and "stärke" positions.
    static std::vector<Vier> parameter(double hoehe, int lage, int staerke);

private:
    NativFOTexturen tex_;  // "klein", "unscharf": quarter size
    Puffer muster_;        // hexagonal pattern, made on first use
    NativFOBildrate halt_;
};
