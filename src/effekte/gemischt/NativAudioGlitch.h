#pragma once
// "Audio+Video Glitch": on about every second frame (the frame's random
// numbers decide) the red channel is shifted by up to 10 pixels sideways
// and 5 up or down, wrapping around. No state, no sound.

#include "NativerEffekt.h"

class NativAudioGlitch : public EinfacherEffekt {
public:
    NativAudioGlitch() : EinfacherEffekt("Audio+Video Glitch", "Audio-reaktiv") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
};
