#pragma once
// "VHS Farbbluten": the tape picture's colour smeared sideways (chroma at
// an eighteenth of the width, red difference pushed right, blue difference
// left), lingering from the previous frame, every fourth line darker, and a
// reddish band now and then.

#include "NativVHSEffekt.h"

class NativVHSFarbbluten : public NativVHSEffekt {
public:
    NativVHSFarbbluten();
    const Shadertext& shader() const override;

    static int kleinBreite(int w) { return w < 18 ? 1 : w / 18; }
    static std::vector<Vier> saetze(long long tick, int w, int h, bool hatAlt);

    bool hatAlt = false;
    bool wechsel = false;
    std::pair<int, int> groesse{0, 0};

protected:
    void original(EffektSchritt& s) override;
};
