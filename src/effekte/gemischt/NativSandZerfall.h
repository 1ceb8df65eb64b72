#pragma once
// "Sand-Zerfall": grains come loose where the picture moves and along its
// strong edges, fall under gravity with a gusty wind, leave darkened holes
// and pile up into a coloured dune at the bottom. All of it runs on the GPU:
// a ring of 60000 grains, a height and a colour per column, and per-column
// landing counters filled with atomic additions (so the grains' order in
// the ring and the order of landings are not defined).

#include <array>
#include <utility>

#include "NativerEffekt.h"
#include "Puffer.h"
#include "Textur.h"

class NativSandZerfall : public EinfacherEffekt {
public:
    static constexpr int kRing = 60000;
    static constexpr int kTeilBytes = 32;
    static constexpr int kProben = 30000;
    static constexpr int kNeuProBild = 2500;
    static constexpr int kHysterese = 16;

    NativSandZerfall() : EinfacherEffekt("Sand-Zerfall", "Natur & Material") {}
    const Shadertext& shader() const override;
    void rendern(EffektSchritt& s) override;

    // For tests: the GPU state of the simulation (null before the first frame).
    const Puffer* teile() const { return teile_ ? &teile_ : nullptr; }
    const Puffer* zaehler() const { return zaehler_ ? &zaehler_ : nullptr; }
    const Puffer* duene() const { return duene_ ? &duene_ : nullptr; }
    const Puffer* dueneFarbe() const { return dueneFarbe_ ? &dueneFarbe_ : nullptr; }
    // The holes after the last frame's fading.
    const Textur* gefressen() const {
        const Textur& t = gefressen_[static_cast<size_t>(aktuell_)];
        return t ? &t : nullptr;
    }

private:
    bool vorbereiten(EffektSchritt& s);

    std::pair<int, int> groesse_{0, 0};
    std::array<Textur, 2> grau_;
    Textur cgrad_;
    Textur zust_;
    std::array<Textur, 2> gefressen_;
    Textur nachbarn_;
    Textur sand_;
    Puffer teile_;
    Puffer zaehler_;
    Puffer duene_;
    Puffer dueneTmp_;
    Puffer dueneFarbe_;
    Puffer spalten_;
    Puffer schwellen_;
    Puffer kacheln_;
    int aktuell_ = 0;
    bool erstes_ = true;
    bool gemeldet_ = false;
};
