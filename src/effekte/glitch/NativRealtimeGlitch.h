#pragma once
// "Realtime Glitch": every frame a new random mix of eight digital faults
// (channel shift, noise lines, pixelation, a displaced band, colour noise,
// a wave, an inverted rectangle, a ghost of the previous output), decided on
// the CPU from `rng` in a fixed order of draws and drawn by three chained
// passes. The band comes at most once in any 0.8 s of the effects clock.
// Effect worker thread only.

#include <array>
#include <vector>

#include "GRZufall.h"
#include "GrZeichner.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativRealtimeGlitch : public EinfacherEffekt {
public:
    NativRealtimeGlitch() : EinfacherEffekt("Realtime Glitch", "Glitch") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // The records of the three passes for one w x h frame at time `jetzt`.
    struct Plan {
        std::vector<Vier> versatz{2, Vier{}};
        std::vector<Vier> block{3, Vier{}};
        std::vector<Vier> welle{3, Vier{}};
    };
    // Draws one frame's faults in the fixed order (may set letzterGrosser).
    Plan planen(int w, int h, double jetzt);

    static constexpr double kIntensitaet = 0.7;
    static constexpr double kBandAbstand = 0.8;  // seconds between two bands, at least

    // State between frames; public so tests can fix it and look in.
    GRZufall rng;
    double letzterGrosser = 0.0;

private:
    Textur letztes_;
    Textur a_;
    Textur b_;
    GrZeichner zeichner_;
};
