#pragma once
// "Bewegungsspur": glowing trails where the picture moves. Each frame is
// compared with the one before; moving pixels deposit colour into a trail
// that fades with a chosen time constant and is laid over the live picture
// by screen blending. The deposit grows with the beat and the smoothed bass.
// The trail is stored unclamped (up to the gain) and clamped only for
// display. One compute pass, one draw pass and a copy per frame.

#include <array>

#include "DmEffekt.h"
#include "DmTakt.h"
#include "Textur.h"

class DmBewegungsspur : public DmEffekt {
public:
    DmBewegungsspur();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;

    // Fade time constant of "Mittel", "Kurz", "Lang".
    static float zeitkonstante(int laenge);
    // One frame's CPU work after the frame step dt; the trail pass's extra
    // (decay, gain, colour mode, phase).
    Vier schritt(float bass, double zeit);

    int farbe = 0;   // "Regenbogen", "Neon", "Bildfarben"
    int laenge = 0;  // "Mittel", "Kurz", "Lang"
    DmTakt takt;
    Textur vorher;                 // the previous input frame
    std::array<Textur, 2> spur;    // the trail, used in turn
    int seite = 0;                 // the texture holding the current trail
    bool frisch = true;            // the trail must be cleared first
    float farbton = 0.0f;          // rainbow phase in turns
    double letzteZeit = -1.0;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    bool gemeldet_ = false;
};
