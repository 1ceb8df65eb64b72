#pragma once
// "Klang-Beben": the bass zooms, turns and shakes the picture, the highs
// split its colours, an onset breaks it into 24 flying shards that settle
// again, a loud level flashes it, and a glowing spectrum ring in a cycling
// hue turns around the centre. The decisions are made on the CPU (GmeBeben)
// and reach four draw kernels as small float records.

#include "GmZufall.h"
#include "GmeBeben.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class NativKlangBeben : public EinfacherEffekt {
public:
    NativKlangBeben() : EinfacherEffekt("Klang-Beben", "Audio-reaktiv") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    const GmeBeben& zustand() const { return beben_; }
    const GmeRecords& records() const { return records_; }
    GmZufall& zufall() { return zufall_; }

private:
    GmZufall zufall_;
    GmeBeben beben_;
    GmeRecords records_;
    Textur gewarpt_;
    Textur ring_;
    Textur tmp_;
    Textur glow_;
    Puffer bebenPuffer_;
    Puffer ringPuffer_;
    Puffer fertigPuffer_;
    bool gemeldet_ = false;
};
