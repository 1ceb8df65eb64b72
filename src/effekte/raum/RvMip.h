#pragma once
// The mip-mapped copy of an effect's input: level 0 copied from the input
// every frame, the smaller levels made from it. It follows the input's size
// and format. Context thread only.

#include "Textur.h"

class EffektSchritt;

class RvMip {
public:
    // Copies the step's input into the mip texture, fills its levels and
    // returns it; the input itself when the texture cannot be made (then
    // sampling works on level 0 alone, never on stale content).
    const Textur& aufbauen(EffektSchritt& s);
    const Textur& tex() const { return tex_; }

private:
    Textur tex_;
    bool gemeldet_ = false;
};
