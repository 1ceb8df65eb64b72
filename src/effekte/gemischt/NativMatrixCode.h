#pragma once
// "Matrix-Code" (shown as "Code-Regen"): the picture as a grid of green
// glyphs whose brightness follows the picture, with a rain of brighter
// trails and white-hot heads. The rain runs on the CPU (GmmRegen), one record
// per cell per frame, written into one of three buffers in turn so the CPU
// never writes a buffer that the two frames before still read.

#include <array>
#include <vector>

#include "GmZufall.h"
#include "GmmRegen.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class NativMatrixCode : public EinfacherEffekt {
public:
    NativMatrixCode() : EinfacherEffekt("Matrix-Code", "Raum & Illusion") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    const GmmRegen& regen() const { return regen_; }
    GmZufall& zufall() { return zufall_; }

private:
    GmZufall zufall_;
    GmmRegen regen_;
    std::vector<Vier> zellen_;  // this frame's records, sized with the grid
    Textur atlas_;
    Textur helligkeit_;
    std::array<Puffer, 3> zellPuffer_;
    int pufferIndex_ = 0;
    bool gemeldet_ = false;
};
