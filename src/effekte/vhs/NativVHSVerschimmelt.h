#pragma once
// "VHS Verschimmeltes Band": mould on the tape. Pale spots with fungal
// threads grow and fade, thread-like growths drift, white dropout streaks
// flash on single lines, rows crossing dense mould jitter sideways, and the
// picture is desaturated and lifted. The mould is a fixed loop of 120 masks
// rasterised once per band size on the CPU from the seeded generator (seed
// 13), so every run and machine shows the same mould.

#include <cstdint>
#include <utility>
#include <vector>

#include "NativVHSEffekt.h"

class NativVHSVerschimmelt : public NativVHSEffekt {
public:
    static constexpr int kMasken = 120;
    // Pixels per invocation of the mask blurs (NVHSVM_K in the kernels).
    static constexpr int kLauf = 8;
    static constexpr uint64_t kSaat = 13;
    // The most rows a band has (NVHSVM_ZEILEN in the kernels).
    static constexpr int kZeilenMax = 432;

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
    // Per mask and row (mask by mask, row by row) the first and the last column that is not 0;
    // a row without any gives (w, -1).
    static std::vector<std::pair<int, int>> spalten(const std::vector<std::vector<uint8_t>>& roh, int w, int h);
    // The blurs' row table (nvhsVM_kopf.glsl) for mask `lage` of w x h masks with spalten `s`
    // and tap radius r. Where it cannot hold (s of another size, a radius that could reflect
    // a tap twice) every row leaves all columns to the taps.
    static std::vector<Vier> bereiche(const std::vector<std::pair<int, int>>& s, int lage, int w, int h, int r);

    Textur masken;
    std::vector<std::pair<int, int>> maskenSpalten;  // spalten() of `masken`
    Puffer zeilen;
    Puffer treffer;  // per band row: 1 when it crosses dense mould

protected:
    void original(EffektSchritt& s) override;
};
