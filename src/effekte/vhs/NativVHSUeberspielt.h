#pragma once
// "VHS Überspielte Kassette": a cassette recorded over without fully
// erasing the old recording. In slowly drifting patches the effect's own
// picture from 89 frames earlier shows through, softened and tinted a
// desaturated green, with a faint share everywhere; where a patch begins or
// ends a few lines tear sideways and brighten. The patches come from a
// smooth random field (bicubic) that scrolls through the band.

#include <random>

#include "NativVHSEffekt.h"
#include "NativVHSRing.h"

class NativVHSUeberspielt : public NativVHSEffekt {
public:
    static constexpr int kRing = 90;
    // Pixels of a row per invocation of the main kernel (NVHSUE_LAUF there).
    static constexpr int kLauf = 8;

    NativVHSUeberspielt();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // Bicubic resize of a row-major qw x qh field (a = -0.75, replicated borders).
    static std::vector<float> kubisch(const std::vector<float>& q, int qw, int qh, int zw, int zh);
    static int scroll(long long tick, int h) { return static_cast<int>(static_cast<long long>(0.7 * tick) % h); }
    static float schwelle(long long tick);
    // The rows that tear: neighbours whose edge values differ by more than
    // 0.2, at most three (chosen at random from `zufall` when there are more).
    static std::vector<int> risse(const std::vector<float>& kante, std::mt19937& zufall);
    // The line table (h records): edge noise, tear shifts and brightening.
    static std::vector<Vier> zeilen(const std::vector<float>& rauschen, const std::vector<int>& risse, int w, int h);

    NativVHSRing ring{kRing};
    std::vector<float> feld;
    Textur feldTextur;
    std::mt19937 zufall{std::random_device{}()};

protected:
    void original(EffektSchritt& s) override;
};
