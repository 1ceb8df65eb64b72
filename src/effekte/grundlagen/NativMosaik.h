#pragma once
// "Mosaik": nine reduced copies of the picture in a 3 x 3 grid; after the
// first frame of a chain only the engine's cell `zelle` stays live and the
// other eight hold what they showed.

#include "NativerEffekt.h"
#include "Textur.h"

class NativMosaik : public EinfacherEffekt {
public:
    NativMosaik() : EinfacherEffekt("Mosaik", "Grundlagen") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    bool nutztZellen() const override { return true; }

private:
    Textur gespeichert_;  // the previous output
    bool gestartet_ = false;
    int kette_ = -1;  // the engine's chain-change count last seen
};
