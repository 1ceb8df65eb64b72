#pragma once
// Slice quantisation: moves a loop's beats onto an even grid without
// stretching audio. The loop is cut into slices that begin just before each
// onset and every slice is laid out at a new start time. The main product is
// a slice plan for the stretch reader; on request the re-laid samples are
// rendered as well. Pure functions off the real-time thread; see
// Schlaganalyse.h.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "Schlaganalyse.h"
#include "Schnittplan.h"

namespace Schlaganalyse {

struct Quantisierung {
    // The re-laid loop when rendering was asked for and something moved;
    // absent when the input stands unchanged (so the loop is never copied
    // just to hand it back).
    std::optional<std::vector<float>> werte;
    int64_t verschoben = 0;          // slices whose start moved
    int64_t erkannt = 0;             // onsets given or detected, before bar lines join them
    double mittlereKorrekturMs = 0;  // mean move over the moved slices
    std::optional<Schnittplan> plan; // absent when there was too little to analyse
    int64_t rasterStuecke = 0;       // extra slices at grid subdivisions
    int64_t rasterPunkte = 0;        // grid points in the loop
    int64_t rasterMitSchlag = 0;     // grid points holding at least one onset
};

// Moves the onsets of `werte` onto a grid of rasterJeSchlag points per beat
// (values below 1 count as 1), by at most `hoechstens` grid steps. Onsets are
// detected with `feinheit` unless given (sorted by position). Valid bar lines
// make an uneven grid even first; invalid ones are ignored. With nurPlan the
// samples are not rendered.
Quantisierung quantisieren(std::span<const float> werte, double abtastrate, double bpm, int64_t rasterJeSchlag,
                           double hoechstens, const Feinheit& feinheit, bool rasterSchnitte,
                           std::optional<int64_t> schnitteJeSchlag,
                           std::optional<std::span<const Einsatz>> einsaetze,
                           std::optional<std::span<const int64_t>> taktstriche, bool nurPlan);

// The piecewise-linear map that puts bar line k of n on laenge * k / n and
// spreads the positions between two lines evenly. For a list that is not
// valid (taktstricheGueltig) the position itself.
double verzerrt(int64_t position, std::span<const int64_t> taktstriche, int64_t laenge);

}  // namespace Schlaganalyse
