#pragma once
// "Film Super-8": a home movie. The picture, grain, dust, weave noise and
// flicker advance only at the film's frame rate (18 per second of effect time
// by default) while the output is redrawn at the caller's rate; strong weave,
// dark dust and now and then a scratch for a 2.1-second segment.

#include <cstdint>

#include "NativFOBasis.h"
#include "NativFOBildrate.h"
#include "NativFOTexturen.h"

class NativFOSuper8 : public NativFOBasis {
public:
    std::string name() const override { return "Film Super-8"; }
    const Shadertext& shader() const override;
    EffektOptionen optionen() const override;
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;

    // Film frames taken since the last aktivieren, counted from 0 (-1: none yet).
    int64_t filmbild() const { return filmbild_; }

    // The scratch position (uv x) at film time `tq`, or -1 for none: one
    // decision per 2.1-second segment, wandering by at most 0.004.
    static float kratzer(uint32_t saat, double tq);

private:
    NativFOTexturen tex_;  // "halo1", "halo2"
    NativFOBildrate halt_;
    int64_t filmbild_ = -1;
};
