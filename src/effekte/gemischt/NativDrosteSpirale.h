#pragma once
// "Droste-Spirale" (shown as "Bild-im-Bild-Spirale"): an endless conformal
// zoom spiral; the frame counter drives the zoom and the turn.

#include <cstdint>

#include "NativerEffekt.h"

class NativDrosteSpirale : public EinfacherEffekt {
public:
    NativDrosteSpirale() : EinfacherEffekt("Droste-Spirale", "Raum & Illusion") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    int64_t zaehler() const { return zaehler_; }

private:
    int64_t zaehler_ = 0;
};
