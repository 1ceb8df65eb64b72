#pragma once
// "Eis & Zerspringen": frost creeps up the frozen person, clears into
// refracting ice, cracks spread from the impact point, and at 3.6 s the ice
// bursts into shards that fly, land on the floor, hop and settle, with a puff
// of ice dust and mist. All of it is prepared once per scene on the analysis
// queue (EisVorbereitung); every frame the timeline (EisZeitplan) picks one
// moment, the CPU computes five float4 per shard, and the GPU composes either
// the ice over the scene or the shards over the background. The run loops:
// forward 6.8 s, the end held 2 s, backwards, the intact picture held 1.5 s.
//
// Threads: as its base; `zusatzVorbereiten` runs on the analysis queue and
// uses nothing of the object.

#include <array>
#include <cstdint>
#include <memory>

#include "EisVorbereitung.h"
#include "Puffer.h"
#include "Textur.h"
#include "VwVerwandlung.h"

class NativEisUndZerspringen : public VwVerwandlung {
public:
    // The per-frame record of the ice kernels (buffer 1, 64 bytes).
    struct Param {
        std::array<float, 2> groesse{};
        float t = 0.0f;  // effect time
        float reveal = 0.0f;
        float tau = 0.0f;  // seconds since the burst
        float schwere = 0.0f;
        float bodenPx = 0.0f;
        float bh = 0.0f;
        std::array<float, 2> aufprall{};
        float bw = 0.0f;
        float nebel = 0.0f;
        std::int32_t n = 0;
        std::int32_t staubN = 0;
        std::int32_t mitStaub = 0;
        std::int32_t r = 0;
    };

    NativEisUndZerspringen() = default;
    ~NativEisUndZerspringen() override;

    std::string name() const override { return "Eis & Zerspringen"; }
    const Shadertext& shader() const override;
    std::string px() const override { return "vwe"; }
    std::shared_ptr<const VwZusatz> zusatzVorbereiten(const VwVorbereitung& v) override;
    void einrichten(EffektSchritt& s, const VwVorbereitung& v) override;
    std::vector<VwVorrat::Art> vorratArten(int b, int h) const override;
    bool zeichnenLive(EffektSchritt& s, double t) override;
    void zuruecksetzen() override;

    // The record of the frame at effect time L and fade `reveal`, before the
    // per-pass fields (tau, n, mist, dust) are set.
    static Param grundParam(const VwVorbereitung& v, const EisVorbereitung::Zusatz& z, double L, double reveal);
    // Whether the dust passes run tau seconds after the burst: up to 1.5 s
    // while a particle still lives.
    static bool staubAktiv(const EisVorbereitung::Zusatz& z, float tau);

private:
    std::shared_ptr<const EisVorbereitung::Zusatz> z_;
    Textur t1_, t2_, t3_, t4_, atlasA_, atlasG_;
    Textur lage_, deckBlur_, zw_, staubRoh_, staub_;
    Puffer staub0_, staub1_, staubSumme_;
    VwRing stuecke_;     // the shard records of the last frames
    VwRing kachelRing_;  // their tile lists
};

static_assert(sizeof(NativEisUndZerspringen::Param) == 64);
