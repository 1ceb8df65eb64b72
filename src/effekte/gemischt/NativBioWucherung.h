#pragma once
// "Bio-Wucherung": a Gray-Scott reaction-diffusion pattern on a grid a
// quarter of the frame's size, seeded along the picture's strong edges,
// fed and killed by the local brightness, coloured through the cyclic table
// twilight_shifted and laid over the picture with a soft glow. 16 steps per
// frame; the state stays on the GPU and persists until the grid size changes.

#include <array>
#include <utility>

#include "GmZufall.h"
#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class NativBioWucherung : public EinfacherEffekt {
public:
    static constexpr int kSchritte = 16;
    static constexpr int kHysterese = 12;
    // (feed, kill) presets in order.
    static constexpr std::array<std::pair<float, float>, 4> voreinstellungen{
        {{0.039f, 0.058f}, {0.029f, 0.057f}, {0.0367f, 0.0649f}, {0.0545f, 0.062f}}};

    NativBioWucherung() : EinfacherEffekt("Bio-Wucherung", "Natur & Material") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // The simulation grid for a frame of b x h pixels.
    static std::pair<int, int> gitter(int b, int h);
    // One frame of the preset schedule; the preset to use.
    int schritt();
    int voreinstellung() const { return voreinstellung_; }
    int64_t zaehler() const { return wechsel_.zaehler; }
    GmZufall& zufall() { return zufall_; }
    // The current state (u, v) of the simulation, or null before the first frame.
    const Textur* zustand() const { return uv_[static_cast<size_t>(aktuell_)] ? &uv_[static_cast<size_t>(aktuell_)] : nullptr; }

private:
    bool speicher(int gw, int gh);

    GmZufall zufall_;
    GmWechsel wechsel_{300};
    int voreinstellung_ = 0;
    std::pair<int, int> form_{0, 0};
    std::array<Textur, 2> uv_;
    int aktuell_ = 0;
    Textur grau_;
    Textur cgrad_;
    Textur zust_;
    Textur glowA_;
    Textur glowB_;
    Textur glowC_;
    Textur lut_;
    Puffer schwellen_;
    bool gemeldet_ = false;
};
