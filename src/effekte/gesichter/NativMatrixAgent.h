#pragma once
// "Matrix-Agent – Gesichtsmorph": on a 10-second loop the face morphs into a
// fixed target face (the standard target of the template files): the
// outline breathes, the features slide towards the target's, the target's
// skin is matched to the player's on the GPU, and the target sweeps over the
// face from the forehead down, holds, and sweeps back. With "dramatik" "An"
// the morph builds up slower, falls back faster, the jaw widens, the mouth
// opens and bulges travel under the skin. Registered like every face effect;
// the effect menu leaves it out. Without a usable target the frame passes.

#include <array>
#include <memory>

#include "GesichtsSchleife.h"
#include "Gesichtsmorph.h"

class NativMatrixAgent final : public GesichtsSchleife {
public:
    // One bulge of the drama mode: start and end in face coordinates, the
    // window of morph progress in which it is active, radius, inflation, push.
    struct Beule {
        Punkt start, ende;
        float t0, t1;
        float radius, aufblaehen, schub;
    };
    static const std::array<Beule, 4> beulen;

    using GesichtsSchleife::GesichtsSchleife;

    std::string name() const override { return "Matrix-Agent – Gesichtsmorph"; }
    std::string kategorie() const override { return "Verwandlungen"; }
    const Shadertext& shader() const override;
    std::string praefix() const override { return "ma"; }
    float rand() const override { return drama_ ? 0.45f : 0.2f; }
    double zyklus() const override { return 10.0; }
    int minimum() const override { return 12; }

    void rendern(EffektSchritt& s) override;
    EffektOptionen optionen() const override { return {{"dramatik", {"Aus", "An"}}}; }
    void option(const std::string& schluessel, const std::string& wert) override;

    // Morph progress at loop time t.
    static double fortschritt(double t, bool drama);
    // The destination mesh for the tracked crop points C, the target points
    // T and the progress p; none when the target's eyes coincide.
    static std::optional<std::vector<Punkt>> zielNetz(const std::vector<Punkt>& C, const std::vector<Punkt>& T, double p,
                                                  bool drama);
    // The bulge buffer (two four-float records per bulge) at progress p.
    static std::vector<float> beulenPuffer(double p);

    bool drama() const { return drama_; }

protected:
    bool abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte, const GesichtsPunkte::Ausschnitt& box,
                   double t) override;

private:
    bool drama_ = false;
    int zielVersion_ = -1;
    std::shared_ptr<const GesichtsZiel> ziel_;
    Textur zielTextur_;
};
