#pragma once
// The frame-rate hold: a picture that changes only `fps` times per second of
// effect time. The held copy is drawn with the family's kernel `fo_kopie`.
// Effect worker thread only.

#include <cstdint>
#include <limits>

#include "EffektSchritt.h"
#include "FODurchgang.h"
#include "Textur.h"

class NativFOBildrate {
public:
    struct Ergebnis {
        const Textur* bild = nullptr;  // null: no picture (the hold cannot be made)
        bool neu = false;
    };

    // The picture to use this frame and whether it is new: the step's input
    // when fps <= 0; else the held copy, taken anew whenever floor(zeit * fps)
    // changes or the target size does.
    Ergebnis quelle(EffektSchritt& s, double fps, FOParameter& par);

    // The next call takes a new picture.
    void zuruecksetzen() { letztes_ = kNichts; }

    // The film-frame index floor(zeit * fps), saturated (a non-finite time
    // counts as 0).
    static int64_t bildIndex(double zeit, double fps);

private:
    static constexpr int64_t kNichts = std::numeric_limits<int64_t>::min();
    Textur halt_;
    int64_t letztes_ = kNichts;
    bool gemeldet_ = false;  // one log line, not one per frame
};
