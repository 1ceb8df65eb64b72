#pragma once
// "Zerfall zu Asche": the frozen person chars, glows and crumbles from right
// to left into ash grains that drift up and to the left, revealing the
// background. The whole disintegration is planned once, on the analysis
// queue: a detach time for every pixel and one grain for every second pixel
// of the person in each direction, all from a fixed seed, so the same scene
// always crumbles the same way. Every frame evaluates the plan at one time:
// the grains are splatted into sum buffers, the sums blurred into dust, and
// a last pass composes body, embers, dust and background. The run loops:
// forward until the last grain has faded, the end held 2 s, backwards, the
// intact picture held 1.5 s, forward again.
//
// Threads: as its base; `zusatzVorbereiten` runs on the analysis queue and
// uses nothing of the object.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "Puffer.h"
#include "Textur.h"
#include "VwVerwandlung.h"

class NativZerfallZuAsche : public VwVerwandlung {
public:
    using Vier4 = std::array<float, 4>;

    // The plan of one scene.
    struct Zusatz : VwZusatz {
        VwFeld abloesen;           // detach time of every pixel in seconds, b x h x 1
        std::vector<Vier4> k0;     // per grain: start x, start y, detach time, lifetime
        std::vector<Vier4> k1;     // drift x, drift y, wobble amplitude, 0
        std::vector<Vier4> k2;     // wobble frequency x, y, phase x, y
        std::vector<Vier4> farbe;  // ash colour r, g, b (0..255), 0
        double ende = 0.0;         // length of the forward run
    };

    // The per-frame record of the three kernels (buffer 1, 32 bytes).
    struct Param {
        std::array<float, 2> groesse{};
        float t = 0.0f;  // animation time tau
        float reveal = 0.0f;
        std::int32_t n = 0;
        std::int32_t r1 = 0, r2 = 0, r3 = 0;
    };

    // The generator's state for every plan.
    static constexpr std::uint64_t saat = 0x2F8E209451E83500ULL;

    NativZerfallZuAsche() = default;
    ~NativZerfallZuAsche() override;

    std::string name() const override { return "Zerfall zu Asche"; }
    const Shadertext& shader() const override;
    std::string px() const override { return "vwa"; }
    std::shared_ptr<const VwZusatz> zusatzVorbereiten(const VwVorbereitung& v) override;
    void einrichten(EffektSchritt& s, const VwVorbereitung& v) override;
    std::vector<VwVorrat::Art> vorratArten(int b, int h) const override;
    bool zeichnenLive(EffektSchritt& s, double t) override;
    void zuruecksetzen() override;

    // The plan of a prepared scene with a person.
    static Zusatz planen(const VwVorbereitung& v);
    // Animation time tau at t for a forward run of length `ende`:
    // period 2 E + 3.5: forward, the end held 2 s, backwards, 1.5 s intact.
    static double tau(double t, double ende);

private:
    Textur abloesenTex_;
    Puffer k0_, k1_, k2_, farbe_;
    int n_ = 0;
    std::optional<double> ende_;
    std::vector<Puffer> summen_;
    Textur roh_, zw_, staub_;
};

static_assert(sizeof(NativZerfallZuAsche::Param) == 32);
