#pragma once
// The beat grid of a loop: how far its onsets sit off a grid, bar lines
// (one line per beat, snapped to onsets), beats per round, tempo from a
// length or from the audio, the comparison with the metronome, and the
// small edits that move a loop's start (rotate, cut, carry bar lines and
// onsets along). Pure functions, off the real-time thread; see
// Schlaganalyse.h.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Schlaganalyse.h"

namespace Schlaganalyse {

// How far onsets sit off a grid, in samples.
struct Versatz {
    double versatz = 0;  // strength-weighted median of the signed distances; positive = late
    double streuung = 0; // weighted median of the absolute deviations from versatz
    int64_t anzahl = 0;  // onsets used

    bool operator==(const Versatz&) const = default;
};

// A playing loop measured against the metronome.
struct Taktvergleich {
    double versatzMs = 0;
    double streuungMs = 0;
    double schlaegeJeRunde = 0;  // metronome beats per round at the current rate
    int64_t anzahl = 0;

    bool operator==(const Taktvergleich&) const = default;
};

// Offset of the onsets from a grid of `raster` samples; nothing for fewer
// than mindestEinsaetze onsets or a step not above 1.
std::optional<Versatz> versatz(std::span<const Einsatz> einsaetze, double raster);

// The shift in samples that puts the loop's onsets on a sixteenth-note grid
// (0 below 1 ms); nothing when the onsets do not agree on an offset. The
// caller rotates the loop left by it with drehen.
std::optional<int64_t> ausrichtung(std::span<const float> werte, double abtastrate, double bpm);

// One bar line per beat, snapped to the strongest nearby onset; empty for
// meaningless input.
std::vector<int64_t> taktstricheVorschlag(std::span<const Einsatz> einsaetze, int64_t laenge, double abtastrate,
                                          double bpm, int64_t rasterJeSchlag);

// Not empty, laenge > 0, strictly increasing, last < first + laenge, and
// first + laenge representable.
bool taktstricheGueltig(std::span<const int64_t> taktstriche, int64_t laenge);

// Whole beats in a loop, at least 1.
int64_t schlaegeJeRunde(int64_t laenge, double abtastrate, double bpm);

// The tempo nearest to `vorgabe` at which the loop holds whole beats;
// nothing outside 30 ... 300 BPM.
std::optional<double> tempoAusLaenge(double sekunden, double vorgabe);

// The loop's tempo from its onsets, two decimals; nothing outside 60 ... 200
// BPM or without a clear grid.
std::optional<double> tempo(std::span<const float> werte, double abtastrate);

// Where the onsets of a playing loop will fall against the metronome.
std::optional<Taktvergleich> taktvergleich(std::span<const Einsatz> einsaetze, int64_t laenge, double stellung,
                                           double rate, int64_t zaehler, int64_t phase, double schlagLaenge,
                                           double abtastrate, int64_t rasterJeSchlag);

// Rotated left by `um` (modulo the length; negative rotates right): the
// sample at um comes first.
std::vector<float> drehen(std::span<const float> werte, int64_t um);

// The samples without von ..< bis, with 3 ms fades on both sides of the
// joint, padded with zeros up to `laenge` when given.
std::vector<float> ausschneiden(std::span<const float> werte, int64_t von, int64_t bis, double abtastrate,
                                std::optional<int64_t> laenge);

// Bar lines measured from line `eins`, which becomes 0. Returned unchanged
// for a bad index, a bad length, or lines that would overflow.
std::vector<int64_t> taktstricheGedreht(std::span<const int64_t> taktstriche, int64_t eins, int64_t laenge);

// Onsets after the loop start moved by `um`, sorted by position.
std::vector<Einsatz> einsaetzeGedreht(std::span<const Einsatz> einsaetze, int64_t um, int64_t laenge);

}  // namespace Schlaganalyse
