#pragma once
// "VHS Tracking-Riss": on the tape picture a double band of displaced lines
// with bright leading lines rolls down, now and then a noise line crosses
// the picture, and every third line is darker.

#include <random>

#include "NativVHSEffekt.h"

class NativVHSTrackingRiss : public NativVHSEffekt {
public:
    NativVHSTrackingRiss();
    const Shadertext& shader() const override;

    struct Plan {
        int top, bh, a1, a2, riss, dicke;
    };
    // The frame's tear; the noise line is drawn from `zufall` only in the frames that show it.
    static Plan plan(long long tick, int w, int h, std::mt19937& zufall);
    static std::vector<Vier> saetze(const Plan& p, long long tick, float saat);

    std::mt19937 zufall{std::random_device{}()};

protected:
    void original(EffektSchritt& s) override;
};
