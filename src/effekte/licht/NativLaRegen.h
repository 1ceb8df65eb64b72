#pragma once
// "Regen auf der Scheibe": drops on a window pane as a pure function of time
// and seed: layers of gliding drops that cling and slide, leaving trails with
// small droplets, and resting drops that land and evaporate; each drop
// refracts the picture behind it, and the background may be out of focus or
// misted (trails clear the mist).

#include "LaEffekt.h"

class NativLaRegen : public LaEffekt {
public:
    NativLaRegen() : LaEffekt("Regen auf der Scheibe") {}
    const Shadertext& shader() const override;

    struct Menge {
        float gleitend;  // amount of gliding drops
        float ruhend;    // amount of resting drops
        float tempo;
        int schichten;   // gliding layers
    };
    static Menge menge(int stufe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur k4_;
    Textur ga_;
    Textur gb_;
};
