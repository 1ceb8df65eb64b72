#pragma once
// The realistic stage of "VHS Schwacher Sender": a weak broadcast whose
// strength drifts and now and then fades. The weaker it is, the more the
// lines jitter, the more snow, hum, echo and chroma loss; below 0.18 the
// picture rolls. Its own generator runs on from frame to frame, so the
// signal's history depends on every frame since the last reset.
// Effect worker thread only.

#include "NativVHSEcht.h"

class NativVHSEchtSchwacherSender : public NativVHSEchtBasis {
public:
    struct Plan {
        std::vector<Vier> zeilen;  // the edited table
        double staerke = 0;        // signal strength 0...1
        double chroma = 0;         // chroma factor k of the lines
        float senkrecht = 0;       // roll offset in pixels, or 0
    };

    void aktivieren() override;
    void rendern(EffektSchritt& s) override;
    // One frame's CPU work: advances `tick` and the state, returns table and strength.
    Plan weiter(int breite, int hoehe);
    static NativVHSEcht::Parameter parameter(const Plan& p);

    double drift = 0;
    int fadeRest = 0;
    double fadeTiefe = 0;
    double rollen = 0;
    std::vector<float> zittern;
    NativVHSSaat g;

private:
    double staerke();
};
