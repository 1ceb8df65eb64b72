#pragma once
// "Sonnenreflex": an optical flare at the measured light source in one
// full-screen pass: diffraction spikes, core glow, a chain of aperture-shaped
// ghosts on the line through the picture centre, and a halo ring. Its
// strength follows the brightest value squared, so a dark picture gets
// almost none; the source is followed through the measurement (30 % per frame).

#include "LaEffekt.h"

class NativLaSonnenreflex : public LaEffekt {
public:
    NativLaSonnenreflex() : LaEffekt("Sonnenreflex") {}
    const Shadertext& shader() const override;
    // Number of aperture blades by the position of "blende".
    static int lamellen(int stufe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;
};
