#pragma once
// "Kubistisches Gesicht": the eyes, the nose and the mouth are cut out as
// elliptic facets, moved, turned, scaled and sometimes mirrored, and pasted
// back with a dark outline while their home places are blurred; one or two
// straight lines divide the face into flat colour planes with dark seams.
// A 15-second loop steps through five arrangements, each holding a 3 s slot
// that begins with a 0.8 s blend from the previous one. No state of its own.

#include <map>
#include <string>
#include <vector>

#include "GesichtsSchleife.h"

class NativKubismus final : public GesichtsSchleife {
public:
    // The placement of one facet.
    struct SIMD5Float {
        float du = 0.0f;        // shift across the face, face widths
        float dv = 0.0f;        // shift down the face, face widths
        float rot = 0.0f;       // degrees
        float massstab = 1.0f;  // scale
        float spiegeln = 0.0f;  // above 0.5: mirrored
        friend bool operator==(const SIMD5Float&, const SIMD5Float&) = default;
    };
    using Teile = std::map<std::string, SIMD5Float>;
    struct Anordnung {
        Teile teile;
        std::vector<float> a;  // outgoing plane angles
        std::vector<float> b;  // incoming plane angles
        float mix = 0.0f;
    };

    using GesichtsSchleife::GesichtsSchleife;

    std::string name() const override { return "Kubistisches Gesicht"; }
    std::string kategorie() const override { return "Gesichter"; }
    const Shadertext& shader() const override;
    std::string praefix() const override { return "kub"; }
    float rand() const override { return 0.45f; }
    double zyklus() const override { return 15.0; }

    static const std::vector<std::string> teile;
    static const std::vector<Teile> anordnungen;
    static const std::vector<std::vector<float>> flaechenWinkel;

    // The blended placements, plane angles and blend weight at loop time t.
    static Anordnung anordnung(double t);
    // The facet buffer (four four-float records per facet; 16 zeros for none)
    // for the crop points and placements; `anzahl` gets the facet count.
    static std::vector<float> facetten(const GesichtsGeometrie& g, const Teile& teile, int& anzahl);

protected:
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override;
};
