#pragma once
// The live values: what animated views read on every display frame and the
// tick writes 30 times a second, unpublished (a change signal per frame would
// cost more than the drawing). Also a small phase-locked tracker per track
// that smooths the measured loop position, so views can place the needle
// between two ticks (`anteilJetzt`).
//
// Main thread only: the tick writes, the views read; nothing is locked.
// Allocates only in its constructor.

#include <array>
#include <cstdint>
#include <vector>

#include "VUBallistik.h"

class Livewerte {
public:
    explicit Livewerte(int64_t anzahl);

    // Per track, as last measured by the tick.
    std::vector<double> anteil;    // loop position 0 ... 1
    std::vector<float> pegel;      // level
    std::vector<double> rate;      // actual playback rate
    std::vector<double> sekunden;  // loop length (recording length while recording), unrounded
    VUStand vu;                    // level meter (meter dB; aus = output, ein = input)
    float eingang = 0.0f;          // input level
    float summe = 0.0f;            // mix level
    double schlagPuls = 0.0;       // 1 at the beat, decaying
    double schlagPhase = 0.0;      // position within the current beat, 0 ... < 1
    int64_t schlagNummer = 0;      // running beat number
    bool taktAktiv = false;        // the beat pulse is live (something plays)
    std::array<float, 3> lampen{0.0f, 0.0f, 0.0f};  // light-organ lamps
    // The tracker, per track.
    std::vector<double> basis;            // smoothed position at `basisZeit` (used modulo 1)
    std::vector<double> geschwindigkeit;  // smoothed speed in loops per second; 0 = not running
    double basisZeit = 0.0;               // media time of the last measurement; 0 = none yet
    std::vector<double> letzteMessung;    // position measured at the previous tick

    // Once per tick after `anteil` is written: `laeuft[i]` says whether track
    // i runs, `zeit` is the media clock in seconds. A jump of more than 0.04
    // of a loop snaps the tracker to the measurement.
    void stellungMessen(const std::vector<bool>& laeuft, double zeit);
    // The track's position at media time `jetzt`, extrapolated at most 0.1 s
    // past the last measurement; always 0 <= result < 1 while it runs.
    double anteilJetzt(int64_t spur, double jetzt) const;
};
