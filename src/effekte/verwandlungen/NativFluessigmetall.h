#pragma once
// "Flüssigmetall-Schmelze": the frozen person turns to chrome, sags and melts
// into a rippling pool on the floor. No simulation: an analytic map from each
// output pixel back into the frozen picture describes the sagging body, a
// second formula the pool, and two compute passes per frame shade the result
// with a reflection map and a synthetic studio. It never waits for a person
// and learns no plate; its own scene preparation replaces the base's. The
// timeline runs one way: metal within 1.5 s, melting from 1.7 s to 7.7 s,
// then a pool whose ripples calm towards a third of their strength.
//
// Threads: as its base; `vorbereiten` runs on the analysis queue and uses
// nothing of the object.

#include <array>
#include <cstdint>

#include "Textur.h"
#include "VwVerwandlung.h"

class NativFluessigmetall : public VwVerwandlung {
public:
    // The per-frame record of both kernels (buffer 1): 72 bytes of fields, 8 unused.
    struct Param {
        std::array<float, 4> rahmen{};   // person box x, y, width, height
        std::array<float, 2> groesse{};  // scene width, height
        float t = 0.0f;
        float mm = 0.0f;         // metal share
        float melt = 0.0f;       // melt progress
        float center = 0.0f;     // x of the melt centre
        float floor = 0.0f;      // y of the pool surface
        float scale = 0.0f;      // remaining height share of the body
        float spread = 0.0f;     // horizontal widening of the body
        float rx = 0.0f;         // pool radii
        float ry = 0.0f;
        float poolTiefe = 0.0f;  // pool depth
        float settling = 0.0f;   // ripple strength
        float reveal = 0.0f;     // blend from the frozen picture to the effect
        std::array<float, 2> frei{};
    };

    NativFluessigmetall() = default;
    ~NativFluessigmetall() override;

    std::string name() const override { return "Flüssigmetall-Schmelze"; }
    std::string kategorie() const override { return "Natur & Material"; }
    const Shadertext& shader() const override;
    std::string px() const override { return "lm36"; }
    bool mitWarten() const override { return false; }
    bool nutztPlatte() const override { return false; }
    void einrichten(EffektSchritt& s, const VwVorbereitung& v) override;
    std::vector<VwVorrat::Art> vorratArten(int b, int h) const override;
    bool zeichnenLive(EffektSchritt& s, double t) override;
    void zuruecksetzen() override;
    std::optional<VwVorbereitung> vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h,
                                              const VwVision::Ergebnis& ergebnis) override;

    // The timeline at t for a person box and a scene of w x h.
    static Param zeitleiste(double t, const VwCV::Kasten& rahmen, int w, int h);
    // The studio map over a room picture (512 x 256 x 3), before its blur.
    static VwFeld studio(const VwFeld& raum);

private:
    Textur a_, zw_, a1_, a3_;
};

static_assert(sizeof(NativFluessigmetall::Param) == 80);
