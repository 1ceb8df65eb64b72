#pragma once
// "Stroboskop": a short flash on the beat (40 ms full, 80 ms fading), held
// by a limiter to at most three (two, one) flashes a second and at least a
// third of a second apart, so a fast beat cannot make the picture flicker
// faster. Without a lit flash the input is copied unchanged.

#include "DmBlitzWaechter.h"
#include "DmEffekt.h"
#include "DmTakt.h"

class DmStroboskop : public DmEffekt {
public:
    DmStroboskop();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "grenze" replaces the limiter; the other keys choose an index.
    void option(const std::string& schluessel, const std::string& wert) override;

    // One frame: the follower's step and the limiter; the flash strength
    // (0 when no flash is lit).
    float schritt(float bass, double t);
    // Flash envelope d seconds after its start: 1 for 40 ms, then a linear fade over 80 ms.
    static float huelle(double d);
    static float helligkeitsFaktor(int helligkeit);

    int art = 0;         // "Weißblitz", "Farbblitz", "Negativ", "Schwarz-Schnitt"
    int helligkeit = 0;  // "Mittel", "Sanft", "Hell"
    DmBlitzWaechter waechter{3};
    DmTakt takt;
    double blitzStart = -10.0;
    int64_t blitzNummer = 0;

protected:
    int* optionsFeld(const std::string& schluessel) override;
};
