#pragma once
// Ballistics of the level meter: turns the two linear levels of each model
// tick into meter decibels with a falling bar and a held peak. Meter 0 dB is
// 14 dB below full scale. Main thread, once per tick; allocates nothing.

#include <cstdint>

struct VUStand {
    double aus = -40;        // bar of the OUT row (the mix)
    double ein = -40;        // bar of the IN row (the input)
    double spitzeAus = -40;  // held peak of the OUT row
    double spitzeEin = -40;  // held peak of the IN row

    bool operator==(const VUStand&) const = default;
};

struct VUBallistik {
    static constexpr double kFallProSchritt = 0.9;
    static constexpr int64_t kHalteSchritte = 45;
    static constexpr double kSpitzeFallProSchritt = 0.5;

    VUStand stand;
    int64_t haltAus = 0;  // remaining hold steps of the OUT peak
    int64_t haltEin = 0;

    // One step with the linear RMS levels of the mix and the input; returns
    // the new state. A non-finite level counts as silence. Never fails.
    VUStand schritt(float aus, float ein);
};
