#pragma once
// The realistic stage of "VHS Verschimmeltes Band": the mould spots of the
// effect (120 raw masks at the tape-band size, made once per band size by
// the effect's own mask generator, handed in when the stage is made),
// softened by the effect's own kernels "nvhsVM_weichH" and "nvhsVM_weichV"
// (found by name; they skip the empty parts of a mask by the table of
// NativVHSVerschimmelt::bereiche), make the playback drop out with its
// trailing tail.
// Effect worker thread only.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "NativVHSEcht.h"

class NativVHSEchtVerschimmelt : public NativVHSEchtBasis {
public:
    // 120 masks of w x h bytes (row by row) for a seed.
    using Masken = std::function<std::vector<std::vector<uint8_t>>(int w, int h, uint64_t saat)>;
    static constexpr int kMasken = 120;
    static constexpr uint64_t kMaskenSaat = 13;

    explicit NativVHSEchtVerschimmelt(Masken rohMasken) : rohMasken(std::move(rohMasken)) {}
    void rendern(EffektSchritt& s) override;
    // The softening record of the current tick for a band bw wide: (slice, sigma, radius, 0).
    Vier satz(int bandBreite) const;
    static NativVHSEcht::Parameter parameter();

    Textur masken;
    std::vector<std::pair<int, int>> maskenSpalten;  // NativVHSVerschimmelt::spalten of `masken`
    Masken rohMasken;
};
