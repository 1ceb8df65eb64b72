#pragma once
// "Wasserwellen": ring waves over the picture as if drops fell onto water: a
// stream of drops placed by a hash of the drop number, and on top up to eight
// drops triggered by bass hits, kept here between frames. Both lists are made
// here once per frame; the kernel only adds up their rings.

#include "RvEffekt.h"

class RvWasserwellen : public RvEffekt {
public:
    // Sound drops at most, and how long a drop lives (seconds).
    static constexpr size_t kMaxTonTropfen = 8;
    static constexpr float kLebensdauer = 4.5f;

    RvWasserwellen() : RvEffekt("Wasserwellen") { tonTropfen_.reserve(kMaxTonTropfen + 1); }
    const Shadertext& shader() const override;
    // Also forgets the sound drops, so the first hit of a new chain counts at once.
    void aktivieren() override;
    // Updates the sound drops from the frame's bass and time, then gives the
    // records: (P, kind, displacement, sound drops), (t, aspect, 0, 0), one
    // (x, y, start, amplitude) per sound drop, then one per stream drop.
    std::vector<Vier> bildParameter(const EffektUniforms& u) override;
    std::vector<Vier> parameter(float t, float g, float breite, float hoehe) const override;

    // The stream drops that can be alive at time t, newest first:
    // ceil(4.5 / P) + 1 of them, each (x, y, start, amplitude).
    static std::vector<Vier> stromTropfen(float t, float periode, size_t art, float asp);
    // The prelude's hash21, in single precision.
    static float hash21(float x, float y);

    const std::vector<Vier>& tonTropfen() const { return tonTropfen_; }
    float vorherBass() const { return vorherBass_; }
    float letzterTonTropfen() const { return letzterTonTropfen_; }

protected:
    const EffektOptionen& optionsliste() const override;

private:
    std::vector<Vier> tonTropfen_;  // (x, y, start, amplitude), oldest first
    float vorherBass_ = 0.0f;
    float letzterTonTropfen_ = -10.0f;
};
