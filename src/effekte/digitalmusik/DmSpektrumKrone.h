#pragma once
// "Spektrum-Krone": 32 band meters as a crown of bars (or rings, or dots)
// around the centre, mirrored left and right, with falling peak markers; the
// inner circle swells and flashes with the beat. Bars rise at once and fall
// with 0.2 s; peaks fall 0.35 per second. One draw pass (dmKrone).

#include <array>

#include "DmDurchgang.h"
#include "DmEffekt.h"
#include "DmTakt.h"

class DmSpektrumKrone : public DmEffekt {
public:
    DmSpektrumKrone();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;

    // One frame's CPU work; the pass's 64 values (bars, then peaks) and extra.
    std::array<float, 64> schritt(const std::array<float, 32>& baender, float bass, double zeit, Vier& extra);

    int form = 0;   // "Balken", "Ringe", "Punkte"
    int farbe = 0;  // "Regenbogen", "Bildfarben", "Weiß"
    DmTakt takt;
    std::array<float, 32> wert{};
    std::array<float, 32> spitze{};
    double letzteZeit = -1.0;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    DmDaten daten_;
};
