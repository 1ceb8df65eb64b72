#pragma once
// "Beat-Puls": on each beat the picture zooms in with a short radial smear,
// brightens with a soft knee, gains saturation and turns its hue, the turn
// changing direction on every beat; all of it decays with the beat envelope.
// In silence the picture passes unchanged. One draw pass (dmPuls).

#include "DmEffekt.h"
#include "DmTakt.h"

class DmBeatPuls : public DmEffekt {
public:
    DmBeatPuls();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;

    // The follower's step for one frame; the pass's extra (zoom, hell, dreh, satt).
    Vier schritt(float bass, double zeit);
    // Strength factor of "Mittel", "Sanft", "Stark".
    static float staerkeFaktor(int staerke);

    int art = 0;      // "Alles", "Zoom", "Helligkeit", "Farbe"
    int staerke = 0;  // "Mittel", "Sanft", "Stark"
    float richtung = 1.0f;
    DmTakt takt;

protected:
    int* optionsFeld(const std::string& schluessel) override;
};
