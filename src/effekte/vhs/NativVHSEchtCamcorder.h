#pragma once
// The realistic stage of "VHS Camcorder-Heimvideo": before the tape
// playback it models the camera: a sluggish automatic exposure (the
// effect's own kernels "nvhsCC_zeilen" and "nvhsCC_belichtung", found by name), a focus
// that hunts every 150 frames, a warm white balance, highlights that bloom
// and smear down their column as on a CCD, interlaced fields (odd lines from
// the previous frame) and the camera's date, clock and blinking "REC",
// recorded onto the tape. The display's drawing is the effect's own, handed
// in when the stage is made. Effect worker thread only.

#include <ctime>
#include <functional>

#include "NativVHSEcht.h"
#include "NativVHSOSD.h"

class NativVHSEchtCamcorder : public NativVHSEchtBasis {
public:
    // Draws the camera display on a w x h layer: date line, clock line, REC when it shows.
    using Anzeige = std::function<void(NativVHSLeinwand&, int w, int h, const std::string& datum,
                                       const std::string& uhr, bool rec)>;
    // Seconds since 1970-01-01 00:00:00 UTC.
    using Uhr = std::function<double()>;

    explicit NativVHSEchtCamcorder(Anzeige anzeige = {});
    // "uhr": a fixed clock for the display (seconds since 1970, a finite
    // number); everything else, and an "uhr" that is no such number, goes to the base.
    void option(const std::string& schluessel, const std::string& wert) override;
    void aktivieren() override;
    void rendern(EffektSchritt& s) override;

    // Focus hunting of the current tick (after it advanced): moves `fokus`.
    void fokusSchritt();
    // The camera record: focus blur, highlight blur (direction 0), fields.
    std::vector<Vier> satz(int breite) const;
    // Display texts of a moment: "JAN 01 1994" and "00:00:00".
    static std::string datumText(const std::tm& t);
    static std::string uhrText(const std::tm& t);
    // The moment in the system's time zone; seconds far outside any calendar are held at its edge.
    static std::tm zeitpunkt(double sekunden);
    static NativVHSEcht::Parameter parameter();

    double fokus = 0;
    double fokusZiel = 0;
    Puffer zustand;
    Puffer zeilenSummen;  // channel sum per measured row, for the exposure
    bool wechsel = false;
    bool hatVorher = false;
    NativVHSOSD osd;
    Uhr jetzt;
    Anzeige anzeige;
};
