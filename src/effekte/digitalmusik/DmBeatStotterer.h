#pragma once
// "Beat-Stotterer": records the latest frames in a ring of 16 and, on a
// beat, replays the last quarter second (or eighth, or half) as a loop
// several times, each repetition opening with a short flash and a red-blue
// split, before the live picture returns. Frames that arrive during a loop
// are neither shown nor recorded. While no loop plays the frame passes
// unchanged and is recorded (two texture copies).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "DmEffekt.h"
#include "DmTakt.h"
#include "Textur.h"

class DmBeatStotterer : public DmEffekt {
public:
    static constexpr int kRing = 16;

    DmBeatStotterer();
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;
    void aktivieren() override;
    // "wiederholungen" takes the number itself.
    void option(const std::string& schluessel, const std::string& wert) override;

    // Loop window in seconds of "1/8 Takt", "1/16 Takt", "1/4 Takt".
    static double fenster(int laenge);
    // A decimal integer with an optional sign; any other text, or a number
    // beyond 64 bits, gives 4. (A count below 1 plays a loop no time at all.)
    static int64_t wiederholungenAus(const std::string& wert);

    // What one frame does after the follower's step.
    struct Schritt {
        bool spielen = false;  // true: draw ring slot `platz` with `extra`
        int platz = 0;         // the slot replayed, or the slot the live frame goes to
        Vier extra{};
    };
    // One frame of the schedule (the ring exists): loop start on a beat,
    // playing, or recording the live frame at time t. `breite` is the target's width.
    Schritt planen(bool schlag, double t, float breite);
    // Clears the schedule for a new ring.
    void ringLeeren();

    int laenge = 0;  // "1/8 Takt", "1/16 Takt", "1/4 Takt"
    int stil = 0;    // "RGB-Versatz", "Sauber", "Spiegeln"
    int64_t wiederholungen = 4;
    DmTakt takt;
    std::vector<Textur> ring;
    std::array<double, kRing> zeiten{};
    int schreib = 0;
    int gefuellt = 0;
    std::vector<int> schleife;  // ring slots of the loop, oldest first
    int64_t schleifeBild = 0;

protected:
    int* optionsFeld(const std::string& schluessel) override;

private:
    bool gemeldet_ = false;
};
