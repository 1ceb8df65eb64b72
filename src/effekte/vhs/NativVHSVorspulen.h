#pragma once
// "VHS Vorspulen": the recorder winds the tape while showing the picture.
// In phases of 150 frames it winds forward (the live picture with three
// rolling noise bars and "x5" after two right-pointing triangles) and
// rewinds (the forward phase's pictures backwards, three per frame, with
// two bars and two left-pointing triangles), at search-mode contrast.

#include <random>

#include "NativVHSEffekt.h"
#include "NativVHSOSD.h"
#include "NativVHSRing.h"

class NativVHSVorspulen : public NativVHSEffekt {
public:
    static constexpr int kRing = 150;
    // Pixels of a row per invocation of the main kernel (NVHSVS_LAUF there).
    static constexpr int kLauf = 8;

    NativVHSVorspulen();
    const Shadertext& shader() const override;
    void aktivieren() override;

    static bool vorwaerts(long long tick) { return (tick / 150) % 2 == 0; }
    // The rewind position after one rewind frame.
    static int rueckSchritt(int rueckPos, int anzahl) { return rueckPos - 3 < 0 ? anzahl - 1 : rueckPos - 3; }
    // The kernel's records: n bars rolling down, their shifts drawn from `zufall`.
    static std::vector<Vier> saetze(long long tick, int w, int h, float saat, bool vor, std::mt19937& zufall);
    // The display layer: two triangles and "x5" in the top right, nothing below 100 x 50.
    static void anzeige(NativVHSLeinwand& l, int w, int h, bool vor);

    NativVHSOSD osd;
    NativVHSRing ring{kRing};
    int rueckPos = 0;
    std::mt19937 zufall{std::random_device{}()};

protected:
    void original(EffektSchritt& s) override;
};
