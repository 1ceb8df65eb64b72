#pragma once
// "Gesichts-Hologramm": on a 12-second loop a scan line sweeps down the face
// and leaves an equalised, scan-lined cyan hologram with a wire-frame mesh;
// halfway the mesh's triangles burst apart, spin and fall, filled, and come
// back; at the end the line sweeps up and the face returns. Random flicker
// and row-shift glitches (the system random generator) make it unstable.
// The mesh is made once per process from the template face. Render thread only.

#include <random>
#include <utility>
#include <vector>

#include "GesichtsSchleife.h"

class NativHologramm final : public GesichtsSchleife {
public:
    // The hologram mesh in template coordinates, and per mesh point its
    // template triangle and weights, per mesh triangle its burst motion.
    struct Netz {
        std::vector<Dreieck> vorlageDreieck;        // per mesh point
        std::vector<std::array<float, 3>> gewichte;  // per mesh point
        std::vector<Dreieck> dreiecke;               // mesh triangles
        std::vector<Punkt> punkte;                   // mesh points, template coordinates
        std::vector<float> drehung;                  // per triangle: spin angle
        std::vector<Punkt> drift;                    // per triangle: drift direction
        std::vector<float> groesse;                  // per triangle: size factor
    };

    using GesichtsSchleife::GesichtsSchleife;

    std::string name() const override { return "Gesichts-Hologramm"; }
    std::string kategorie() const override { return "Gesichter"; }
    const Shadertext& shader() const override;
    std::string praefix() const override { return "holo"; }
    float rand() const override { return 0.9f; }
    double zyklus() const override { return 12.0; }

    static const std::vector<std::pair<double, double>> scanSchluessel;
    static const std::vector<std::pair<double, double>> explosionSchluessel;
    static const Netz& netz();

    // The glitch record (1, start, end, shift) for a crop h rows high, or
    // zeros (probability 0.92); flicker comes first from the same generator.
    static Vier stoerung(int h, std::mt19937& zufall);
    // Rows a glitch covers at most in a crop h rows high.
    static int stoerLaenge(int h) { return h < 50 ? 2 : h / 25; }
    // The wire-frame buffer for the mesh points in crop coordinates.
    static std::vector<float> drahtPuffer(const std::vector<Punkt>& netzPunkte, const GesichtsGeometrie& g,
                                          double burst);

    // The flicker and glitch generator (tests seed it).
    std::mt19937& zufall() { return zufall_; }

protected:
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override;

private:
    std::mt19937 zufall_{std::random_device{}()};
};
