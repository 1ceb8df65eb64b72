#pragma once
// "Hitzeflimmern": the picture refracted through a rising gradient-noise
// field (over the ground, the whole picture or a flame in the middle), with
// a little streak blur where the field is strong and brightness shifts
// where it focuses or spreads the light. Stateless apart from its field.

#include "LaEffekt.h"

class NativLaHitze : public LaEffekt {
public:
    NativLaHitze() : LaEffekt("Hitzeflimmern") {}
    const Shadertext& shader() const override;

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur feld_;
};
