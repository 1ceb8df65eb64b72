#pragma once
// "VHS Bandsalat": the tape gets caught in a repeating ten-second cycle;
// after a clean stretch the picture waves and stretches, its colour wobbles,
// white crease lines appear, at the height of the jam the player may drop
// to a blue screen, then the picture recovers.

#include <random>

#include "NativVHSEffekt.h"

class NativVHSBandsalat : public NativVHSEffekt {
public:
    NativVHSBandsalat();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // Position in the 300-frame cycle (0..1) and the jam amount there.
    static double phase(long long tick);
    static double menge(long long tick);
    // The wave kernel's records; the creases are drawn from `zufall`.
    static std::vector<Vier> saetze(long long tick, int w, int h, float saat, std::mt19937& zufall);

    std::mt19937 zufall{std::random_device{}()};

protected:
    void original(EffektSchritt& s) override;
};
