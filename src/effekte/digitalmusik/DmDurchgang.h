#pragma once
// The family's pass operations on an effect step, and its buffer helper.
//
// dmZeichnen: one full-screen draw into the step's target; textures at
// units 0, 1, ...; the pass's parameter list (`daten`, 32-bit floats) at
// storage buffer 1, read in the kernels as `d[i]` (dmDaten.glsl). The list
// travels through the member's own small buffer (DmDaten), rewritten with
// orphaning before every pass, so a pass still reading the previous list is
// never disturbed. dmRechnen: one compute pass over exactly w x h threads.
// A kernel that no compiled library holds skips its pass without a message.
// Effect worker thread only.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "Puffer.h"
#include "Textur.h"

class DmDaten {
public:
    // The buffer holding `werte` (at least one value), or null when it cannot be made.
    const Puffer* laden(std::span<const float> werte);

private:
    Puffer puffer_;
    bool gemeldet_ = false;  // one log line, not one per frame
};

void dmZeichnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
                DmDaten* daten = nullptr, std::span<const float> werte = {}, std::optional<Vier> extra = std::nullopt);

void dmRechnen(EffektSchritt& s, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<const Puffer*>& puffer, int breite, int hoehe,
               std::optional<Vier> extra = std::nullopt);

// A new zero-filled GPU buffer of max(laenge, 16) bytes; empty when the GPU refuses.
Puffer dmPuffer(size_t laenge);
