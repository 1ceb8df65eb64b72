#pragma once
// One detected onset in a loop: where it starts and how strong it is.

#include <cstdint>

struct Einsatz {
    int64_t position = 0;  // sample index in the loop, 0 <= position < loop length
    float staerke = 0.0f;  // peak absolute amplitude near the onset, full scale 1.0

    bool operator==(const Einsatz&) const = default;
};
