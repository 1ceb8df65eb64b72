#pragma once
// "VHS Verschimmeltes Band": mould on the tape. Pale spots with fungal
// threads grow and fade, thread-like growths drift, white dropout streaks
// flash on single lines, rows crossing dense mould jitter sideways, and the
// picture is desaturated and lifted. The mould is a fixed loop of 120 masks
// rasterised once per band size on the CPU from the seeded generator (seed
// 13), so every run and machine shows the same mould.

#include <cstdint>
#include <vector>

#include "NativVHSEffekt.h"

class NativVHSVerschimmelt : public NativVHSEffekt {
public:
    static constexpr int kMasken = 120;
    // Pixels per invocation of the mask blurs (NVHSVM_K in the kernels).
    static constexpr int kLauf = 8;
    static constexpr uint64_t kSaat = 13;

    NativVHSVerschimmelt();
    const Shadertext& shader() const override;
    void aktivieren() override;

    // 120 masks of w x h bytes, row-major, from generator seed `saat`.
    static std::vector<std::vector<uint8_t>> rohMasken(int w, int h, uint64_t saat);
    // Bresenham line, both ends, clipped to the mask.
    static void strecke(std::vector<uint8_t>& m, int w, int h, int x0, int y0, int x1, int y1, uint8_t wert);
    // The rows chosen to jitter from the rows' hit flags (at most five, spread evenly).
    static std::vector<int> zeilenWahl(const std::vector<bool>& treffer);
    static std::vector<Vier> saetze(long long tick, int w, float saat);

    Textur masken;
    Puffer zeilen;
    Puffer treffer;  // per band row: 1 when it crosses dense mould

protected:
    void original(EffektSchritt& s) override;
};
