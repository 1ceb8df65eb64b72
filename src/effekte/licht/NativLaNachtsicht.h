#pragma once
// "Nachtsicht": an image intensifier. Photon-counting noise scaled by the
// available light, micro-channel-plate gain noise, rare sparks, halos
// around points far brighter than the scene, phosphor persistence, a
// honeycomb fibre pattern and an eyepiece. The phosphor state lives in two
// full-size textures used alternately (`seite` says which holds the previous
// frame); it starts afresh from the current signal on the first frame after
// creation or `aktivieren` and whenever the size changes.

#include <array>

#include "LaEffekt.h"

class NativLaNachtsicht : public LaEffekt {
public:
    NativLaNachtsicht() : LaEffekt("Nachtsicht") {}
    const Shadertext& shader() const override;

    // Photoelectrons at mean brightness by "licht": "Mondlicht", "Sternlicht", "Dämmerung".
    static float photoelektronen(int stufe);
    // Share of the new frame per frame by "phosphor": "Grün (P43)", "Weiss (P45)".
    static float neuAnteil(int stufe);
    int64_t seite() const { return seite_; }
    // The phosphor state texture the last frame wrote (empty before the first).
    const Textur& zustand() const { return zustand_[static_cast<size_t>(seite_ & 1)]; }

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;
    void zuruecksetzen() override { seite_ = 0; }

private:
    Textur k4_;
    Textur hof_;
    std::array<Textur, 2> zustand_;
    int64_t seite_ = 0;
};
