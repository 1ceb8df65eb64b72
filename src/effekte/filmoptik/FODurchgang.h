#pragma once
// The family's two pass operations on an effect step. Each pass gets a list
// of four-float records `p` at storage buffer 1 (one record of zeros when the
// list is empty) and an optional extra buffer at 2; textures at units 0, 1, ...
// A kernel that no compiled library holds skips its pass without a message.
//
// The records travel through the effect's own small buffer (FOParameter),
// rewritten with orphaning before every pass, so a pass still reading the
// previous records is never disturbed. Effect worker thread only.

#include <optional>
#include <string>
#include <vector>

#include "EffektSchritt.h"
#include "Puffer.h"
#include "Textur.h"

class FOParameter {
public:
    // The buffer holding `p` (at least one record), or null when it cannot be made.
    const Puffer* laden(const std::vector<Vier>& p);

private:
    Puffer puffer_;
    bool gemeldet_ = false;  // one log line, not one per pass
};

// One full-screen fragment pass of entry `name` into `nach` (else the step's
// target), sampling `texturen`. When the records cannot be sent, a pass into
// the step's target shows the input instead.
void foZeichnen(EffektSchritt& s, FOParameter& par, const std::string& name, Textur* nach,
                const std::vector<const Textur*>& texturen, const std::vector<Vier>& p = {},
                const Puffer* zusatz = nullptr);

// One compute pass of entry `name` over the size of the last texture of the
// list (the one written); an empty list skips the pass.
void foRechnen(EffektSchritt& s, FOParameter& par, const std::string& name, const std::vector<const Textur*>& texturen,
               const std::vector<Vier>& p = {}, const Puffer* zusatz = nullptr);
