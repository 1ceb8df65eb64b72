#pragma once
// "Kaleidoskop-Tunnel": a kaleidoscope of 4 to 12 segments (a new count every
// 150 to 399 frames) over a feedback tunnel: the previous output, turned,
// enlarged and shifted in hue, shows towards the edges. The first frame after
// the textures were made shows the plain kaleidoscope; a size change drops
// the feedback.

#include "EffektUniforms.h"
#include "GmZufall.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativKaleidoskopTunnel : public EinfacherEffekt {
public:
    NativKaleidoskopTunnel() : EinfacherEffekt("Kaleidoskop-Tunnel", "Raum & Illusion") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // The per-frame values (counter, segments, turn in degrees) after one more
    // frame of the schedule.
    Vier schritt();
    int segmente() const { return segmente_; }
    GmZufall& zufall() { return zufall_; }

private:
    GmZufall zufall_;
    GmWechsel wechsel_{240};
    int segmente_ = 6;
    Textur rueck_;
    Textur kaleido_;
    bool rueckDa_ = false;
    bool gemeldet_ = false;
};
