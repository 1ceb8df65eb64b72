#pragma once
// Beat clock and audible click on the engine clock.
//
// Beat 0 lies at the clock sample `phase`, beat k at phase + k beat lengths,
// each position rounded on its own so fractional beat lengths never drift.
// Not thread-safe: the host calls everything under its engine lock; the
// render thread calls `schlag` and `wert` for every output sample.

#include <cstdint>
#include <optional>
#include <vector>

#include "Dienstname.h"

class Metronom {
public:
    explicit Metronom(double abtastrate);

    double abtastrate() const { return abtastrate_; }

    // Settings, written by the host under the engine lock.
    double bpm() const { return bpm_; }
    void bpmSetzen(double bpm);  // ignores non-finite and non-positive tempi
    int64_t schlaegeJeTakt() const { return schlaegeJeTakt_; }
    void schlaegeJeTaktSetzen(int64_t schlaege);  // at least 1
    bool an() const { return an_; }
    void anSetzen(bool an) { an_ = an; }
    float lautstaerke() const { return lautstaerke_; }
    void lautstaerkeSetzen(float lautstaerke);  // ignores non-finite gains
    int64_t phase() const { return phase_; }
    void phaseSetzen(int64_t phase) {
        phase_ = phase;
        lueckeVergessen();
    }

    // Beat length in samples, never below one sample.
    double schlagLaenge() const;

    // The beat's number within its bar (0 = first beat) when `zaehler` is
    // exactly a beat sample. Render thread; allocates nothing. Remembers the
    // gap between the two beats around the sample asked, so the common case
    // (consecutive samples between two beats) costs two comparisons.
    std::optional<int64_t> schlag(int64_t zaehler) const {
        if (zaehler > lueckeVon_ && zaehler < lueckeBis_) return std::nullopt;
        return schlagGenau(zaehler);
    }

    // Click sample for clock sample `zaehler`; call once per output sample
    // with consecutive values, it advances the click. Render thread;
    // allocates nothing.
    float wert(int64_t zaehler);

    // The first `anzahl` beat samples at or after `ab` (none for anzahl <= 0).
    std::vector<int64_t> naechsteSchlaege(int64_t ab, int64_t anzahl) const;

    // Clock sample at which a loop of `laenge` samples, now at `stellung` and
    // advancing `rate` positions per sample, next passes position 0;
    // `zaehler` itself when the loop stands, is empty, or the answer is not a
    // finite sample position.
    static int64_t phase(int64_t zaehler, double stellung, int64_t laenge, double rate);

    // The inverse: the loop position at `zaehler` when position 0 was passed
    // at `phase`; 0 for an empty or standing loop.
    static double stellung(int64_t zaehler, int64_t phase, int64_t laenge, double rate);

private:
    void lueckeVergessen() { lueckeVon_ = lueckeBis_ = 0; }
    // The full test; remembers the gap around `zaehler`.
    std::optional<int64_t> schlagGenau(int64_t zaehler) const;
    void laengeNeu();

    double abtastrate_;
    double bpm_ = 120.0;
    // abtastrate * 60 / bpm, kept with the tempo; and the same held to >= 1.
    double laenge_ = 0.0;
    double laenge1_ = 1.0;
    // Clock samples strictly between these two hold no beat (empty when equal).
    mutable int64_t lueckeVon_ = 0;
    mutable int64_t lueckeBis_ = 0;
    int64_t schlaegeJeTakt_ = 4;
    bool an_ = false;
    float lautstaerke_ = 0.6f;
    int64_t phase_ = 0;

    // Click state, changed only by `wert`.
    int64_t klickRest_ = 0;
    double klickPhase_ = 0.0;
    double klickFrequenz_ = 1000.0;
    int64_t klickLaenge_;  // 30 ms
};

VINDORA_DIENST(Metronom);
