#pragma once
// "Slow Motion Snapshot": holds a picture and takes a new one at most every
// 0.2 s of the effects' wall clock (Zeit), so the picture changes at most
// five times a second while the video runs on. No kernels of its own.

#include "NativerEffekt.h"
#include "Textur.h"

class NativZeitlupe : public EinfacherEffekt {
public:
    NativZeitlupe() : EinfacherEffekt("Slow Motion Snapshot", "Grundlagen") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

private:
    Textur stand_;         // the held picture
    double letzte_ = -1;   // wall-clock seconds of the last snapshot
};
