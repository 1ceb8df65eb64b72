#pragma once
// "Nebel & Dunst": an animated fog field whose optical depth grows towards
// a horizon, laid over the scene in linear light and tinted by the scene's
// mean colour (eased 5 % per frame through the measurement); fogged parts
// also lose sharpness towards a blurred quarter-size copy.

#include "LaEffekt.h"

class NativLaNebel : public LaEffekt {
public:
    NativLaNebel() : LaEffekt("Nebel & Dunst") {}
    const Shadertext& shader() const override;
    // Density before the strength factor, by "variante".
    static float dichte(int variante);
    // Horizon height in uv, by "horizont".
    static float horizont(int stufe);

protected:
    EffektOptionen eigeneOptionen() const override;
    void bild(EffektSchritt& s) override;

private:
    Textur feld_;
    Textur k4_;
    Textur ga_;
    Textur gb_;
};
