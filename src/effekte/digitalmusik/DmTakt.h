#pragma once
// The beat follower of the digital-music family: a fast and a slow mean of
// the clamped bass level, an armed/disarmed beat detector with 0.2 s of
// refractory time, and an envelope that jumps to 1 on a beat and decays with
// 0.18 s. Each member steps its own follower once per rendered frame, on
// the thread that renders the chain; no locks.

#include <cstdint>

class DmTakt {
public:
    float mittel = 0.1f;          // slow running mean of the level (1.5 s)
    float huelle = 0.0f;          // beat envelope, 1 on a beat (0.18 s)
    float glatt = 0.0f;           // fast-smoothed level (0.08 s)
    int64_t schlaege = 0;         // beats so far
    bool scharf = true;           // armed: a beat may fire
    double letzterSchlag = -10.0; // seconds of the last beat
    double letzteZeit = -1.0;     // seconds of the last step; negative: none yet

    // Advances by one frame; true when a beat fires in this frame. A
    // non-finite bass counts as silence.
    bool schritt(float bass, double zeit);
    // Back to the values of a new follower.
    void zuruecksetzen() { *this = DmTakt(); }
};
