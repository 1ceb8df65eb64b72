#pragma once
// The realistic stage of "VHS Überspielte Kassette": the old recording
// shows through in slowly drifting, soft-edged areas as a greenish ghost of
// up to 89 frames earlier, with a fine slanted beat where it comes through;
// along the edges of those areas lines tear sideways and drop out. The
// areas come from a seeded drift field, enlarged from a 3 x 36 grid by the
// effect's own bicubic enlargement, handed in when the stage is made.
// Effect worker thread only.

#include <functional>

#include "NativVHSEcht.h"

class NativVHSEchtUeberspielt : public NativVHSEchtBasis {
public:
    // Enlarges a qw x qh grid (row by row) to zw x zh values.
    using Vergroesserung =
        std::function<std::vector<float>(const std::vector<float>& raster, int qw, int qh, int zw, int zh)>;
    static constexpr int kFeldBreite = 64, kFeldHoehe = 1152;

    explicit NativVHSEchtUeberspielt(Vergroesserung kubisch) : kubisch(std::move(kubisch)) {}
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;

    struct Plan {
        std::vector<Vier> zeilen;  // the edited table, edge noise in [3L+1].w
        Vier satz{};               // the mix record (576, scroll, threshold, time)
        std::vector<int> kanten;   // the edges torn in this frame, in the order used
    };
    // The 3 x 36 grid of the drift field for the current seed.
    std::vector<float> raster() const;
    // The frame of the current tick (after it advanced); needs `feld`.
    Plan plan(int breite) const;
    static NativVHSEcht::Parameter parameter();

    NativVHSEchtRing ring{90};
    std::vector<float> feld;
    Textur feldTextur;
    Vergroesserung kubisch;
};
