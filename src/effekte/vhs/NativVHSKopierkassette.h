#pragma once
// "VHS Kopierkassette": a copy of a copy: heavy wear, horizontal detail
// lost, a soft blur, washed-out darker colour, a faint ghost of the
// previous frame, grain, darker even lines and now and then a torn bottom.

#include "NativVHSEffekt.h"

class NativVHSKopierkassette : public NativVHSEffekt {
public:
    NativVHSKopierkassette();
    const Shadertext& shader() const override;

    static int kleinBreite(int w) { return w < 3 ? 1 : w / 3; }
    static std::vector<Vier> saetze(long long tick, int w, int h, bool hatVorher, float saat);

    bool hatVorher = false;
    bool wechsel = false;
    std::pair<int, int> groesse{0, 0};

protected:
    void original(EffektSchritt& s) override;
};
