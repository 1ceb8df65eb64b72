#pragma once
// What the model's beat edits take from the settings and the engine: the
// onset detection and snap grid used wherever it slices, draws bar lines or
// finds the downbeat, and the tempo a track's beats are measured at. Only
// the model's own files include this.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Einstellungen.h"
#include "Schlaganalyse.h"
#include "Tonmaschine.h"

namespace Schlagwahl {

inline Schlaganalyse::Feinheit feinheit() {
    return Schlaganalyse::Feinheit::autoslice(std::clamp(Einstellungen::autosliceEmpfindlichkeit.lesen(), 0.0, 1.0));
}

// Grid points per beat that onsets snap to: 2 ... 4.
inline int64_t einrasten() { return std::clamp<int64_t>(Einstellungen::autosliceEinrasten.lesen(), 2, 4); }

// The track's recording tempo (one host operation), else the master tempo.
inline std::optional<double> tempo(Tonmaschine& t, int64_t spur, std::optional<double> bpm) {
    if (const std::optional<double> eigenes = t.aufnahmeTempo(spur)) return eigenes;
    return bpm;
}

}  // namespace Schlagwahl
