#pragma once
// "Ölgemälde": an anisotropic Kuwahara filter that follows the local
// structure on the quarter-size analysis, five soft tones, and a paint
// relief of bristle marks and brush patches lit from the upper left, on a
// faint canvas weave. Options "pinsel" (brush radius, relief scale) and
// "relief" (relief strength).

#include <array>

#include "KmEffekt.h"
#include "Puffer.h"

class NativOelgemaelde : public KmEffekt {
public:
    // The filter's fixed sample pairs: 4 on an inner and 8 on an outer ring,
    // three records of four floats each (offset; weights of the first
    // sample, of the mirrored sample), scaled so the weights integrate the
    // filter's Gaussian over the rings.
    static constexpr int kProbenPaare = 12;
    using Probentabelle = std::array<Vier, 3 * kProbenPaare>;
    static Probentabelle probenTabelle();

    // The frame's numbers for a target of `zielHoehe` lines and the option
    // positions: scale, sigmas and the `extra` of the three passes.
    struct Plan {
        float s;
        float tensorSigma;
        float radius;
        float glattSigma;
        Vier kuwahara;
        Vier relief;
        Vier ausgabe;
    };
    static Plan plan(int zielHoehe, int pinsel, int relief);

    NativOelgemaelde();
    const Shadertext& shader() const override;

    // The painted colour (analysis size) and the relief (target size), for checks.
    const Textur* gemalt() const { return gemalt_ ? &gemalt_ : nullptr; }
    const Textur* hoehe() const { return hoehe_ ? &hoehe_ : nullptr; }

protected:
    bool bild(EffektSchritt& s) override;

private:
    Textur gemalt_;
    Textur hoehe_;
    Puffer proben_;
};
