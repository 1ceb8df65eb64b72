#pragma once
// Finger-snap and clap onsets in the microphone signal.
//
// A short-time energy detector over non-overlapping frames of `blockLaenge`
// samples with a decaying envelope, an absolute floor and a dead time.
// Frames are aligned to the stream since the last reset, not to the blocks
// handed in: a frame may start in one block and end in the next. Positions
// count input samples from the last reset and name the first sample of the
// frame in which the onset was found.
//
// Not thread-safe: only the input-tap thread calls `verarbeite` and
// `zuruecksetzen`.

#include <cstdint>
#include <span>
#include <vector>

#include "Dienstname.h"

class Schnalzerkennung {
public:
    // A frame length below 1 leaves the detector counting samples only.
    Schnalzerkennung(double abtastrate, int64_t blockLaenge);

    double abtastrate() const { return abtastrate_; }
    int64_t blockLaenge() const { return blockLaenge_; }

    // A frame's RMS must exceed this multiple of the envelope.
    float schwelle() const { return schwelle_; }
    void schwelleSetzen(float schwelle) { schwelle_ = schwelle; }
    // A frame's RMS must exceed this absolute level (full scale 1.0).
    float mindestRMS() const { return mindestRMS_; }
    void mindestRMSSetzen(float rms) { mindestRMS_ = rms; }
    // Dead time after an onset, seconds.
    double mindestAbstand() const { return mindestAbstand_; }
    void mindestAbstandSetzen(double sekunden) { mindestAbstand_ = sekunden; }

    // Analyses a block of any length (empty too) and returns the onsets found
    // in it, ascending, as a view into the detector's own storage that stays
    // valid until the next call; they are also appended to `einsaetze`.
    // Input-tap thread; allocates nothing: the result, the history and the
    // carry-over were all reserved in the constructor. So a block reports at
    // most `kHoechstJeBlock` onsets and the history keeps the first
    // `kHoechstHistorie` since the last reset (hours of snapping at the
    // shortest dead time).
    std::span<const int64_t> verarbeite(std::span<const float> block);

    static constexpr size_t kHoechstJeBlock = 256;
    static constexpr size_t kHoechstHistorie = 16384;

    // Starts over: positions from 0, empty envelope, empty history.
    // Input-tap thread; allocates nothing.
    void zuruecksetzen();

    // Samples received since the last reset, including the unanalysed rest.
    int64_t gesamtVerarbeitet() const { return gesamt_; }
    // Every onset since the last reset, in order.
    const std::vector<int64_t>& einsaetze() const { return einsaetze_; }

private:
    // Checks one frame at stream position `p`; `summe` is its sum of squares.
    void pruefeRahmen(float summe, int64_t p, int64_t totzeit);
    int64_t totzeit() const;

    // Far enough in the past that the dead time never blocks the first onset
    // and the distance cannot overflow.
    static constexpr int64_t kLangeHer = -(int64_t{1} << 62);

    double abtastrate_;
    int64_t blockLaenge_;
    float schwelle_ = 6.0f;
    float mindestRMS_ = 0.02f;
    double mindestAbstand_ = 0.12;
    float abklingen_;  // envelope decay per frame, time constant 50 ms
    float huelle_ = 0.0f;
    int64_t gesamt_ = 0;
    int64_t letzterEinsatz_ = kLangeHer;
    std::vector<float> rest_;  // fewer than blockLaenge samples; capacity reserved up front
    std::vector<int64_t> einsaetze_;  // capacity kHoechstHistorie, reserved up front
    std::vector<int64_t> gefunden_;   // this block's onsets; capacity kHoechstJeBlock
};

VINDORA_DIENST(Schnalzerkennung);
