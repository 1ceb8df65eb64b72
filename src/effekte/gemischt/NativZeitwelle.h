#pragma once
// "Zeitwelle": every pixel shows a frame of the last 45 that a wave (a
// sweeping band, rings, crossing waves or a turning spiral; a new shape
// every 200 to 359 frames) picks. The history holds at most 230400 pixels
// per frame (640 x 360): larger frames are recorded reduced by area
// averaging and the result is scaled up again.

#include <array>

#include "GmZufall.h"
#include "NativerEffekt.h"
#include "Textur.h"

class NativZeitwelle : public EinfacherEffekt {
public:
    static constexpr int kRing = 45;

    NativZeitwelle() : EinfacherEffekt("Zeitwelle", "Raum & Illusion") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    struct Verlauf {
        int breite;
        int hoehe;
        bool verkleinert;  // the frame holds more than 230400 pixels
    };
    // The history size for a frame of b x h pixels.
    static Verlauf verlauf(int b, int h);
    int modus() const { return modus_; }
    int kopf() const { return kopf_; }
    int gefuellt() const { return gefuellt_; }
    GmZufall& zufall() { return zufall_; }

private:
    GmZufall zufall_;
    GmWechsel wechsel_{240};
    int modus_ = 0;
    int kopf_ = 0;
    int gefuellt_ = 0;
    Textur speicher_;
    Textur klein_;
    Textur ergebnisKlein_;
    bool gemeldet_ = false;
};
