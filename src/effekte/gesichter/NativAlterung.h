#pragma once
// "Alterungs-Zeitraffer": on a 14-second loop the face ages (sagging
// cheeks, fine detail, wrinkles drawn as lines, age spots, greying hair, a
// yellower, duller skin), shows two short X-ray flashes of a skull while
// fully aged, then grows young past the unchanged face (large eyes, small
// nose, smooth rosy skin) and returns. The wrinkle lines are built on the
// CPU from the face geometry; the passes run only over the crop, the skull
// at half size and only while a flash shows. No state of its own.

#include <utility>
#include <vector>

#include "GesichtsSchleife.h"

class NativAlterung final : public GesichtsSchleife {
public:
    using GesichtsSchleife::GesichtsSchleife;

    std::string name() const override { return "Alterungs-Zeitraffer"; }
    std::string kategorie() const override { return "Gesichter"; }
    const Shadertext& shader() const override;
    std::string praefix() const override { return "alt"; }
    float rand() const override { return 0.45f; }
    double zyklus() const override { return 14.0; }

    // Key frames (time, age): 0 unchanged, +1 fully aged, -1 fully young.
    static const std::vector<std::pair<double, double>> alterSchluessel;
    // The two flash windows (seconds).
    static const std::vector<std::pair<double, double>> blitze;
    // Flash strength at loop time t.
    static double blitz(double t);
    // The wrinkle buffer (four-float records) for the crop geometry, the two
    // eyes in face coordinates and the age.
    static std::vector<float> falten(const GesichtsGeometrie& g, const std::vector<Punkt>& augen, double alter);

protected:
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override;
};
