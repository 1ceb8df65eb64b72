#pragma once
// "Cyber-HUD": the picture as a scan-lined hologram (bands that jump
// sideways on the beat, a colour split, a sweep line every 3.2 s) under a
// head-up display: corner brackets, a crosshair with turning tick marks and
// an arc of the held level, a 32-band meter and flickering data blocks that
// follow the highs. One draw pass (dmHud).

#include <array>

#include "DmDurchgang.h"
#include "DmEffekt.h"
#include "DmTakt.h"

class DmCyberHUD : public DmEffekt {
public:
    DmCyberHUD();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;

    // HUD colour of "Cyan", "Grün", "Orange".
    static std::array<float, 3> hudFarbe(int farbe);
    // One frame's CPU work; the pass's 36 values (bands, colour, 0) and extra.
    std::array<float, 36> schritt(const std::array<float, 32>& baender, const EffektUniforms& u, Vier& extra);

    int farbe = 0;     // "Cyan", "Grün", "Orange"
    int elemente = 0;  // "Alles", "Nur Scanlines", "Nur HUD"
    DmTakt takt;
    std::array<float, 32> wert{};
    float winkel = 0.0f;  // rotation of the tick marks, radians
    float pegel = 0.0f;   // the held level
    double letzteZeit = -1.0;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    DmDaten daten_;
};
