#pragma once
// The camouflage effect (shown as "Tarnfeld"): the person in the live
// picture turns into a refracting, shimmering field through which the
// background shows, bent by the person's height relief. It never freezes the
// picture. A background job finds the person in the live picture over and
// over (back to back), teaches the shared plate and builds the scene data;
// with a person a front sweeps down the picture in 1.6 s and switches the
// camouflage on, with sparks along it, and every 6 to 10 s a 0.35 s glitch
// drops it in coarse blocks with random sparks. Without a person the live
// picture passes through unchanged.
//
// It is its own effect, not a `VwVerwandlung`, but shares the family's
// kernel block, queues, plate and person layer (`VwDienste`).
//
// Threads:
// - `rendern` runs on the thread that renders the chain (the GL context's)
//   and alone touches the textures, `laeuft`, the data in use, the engage
//   and glitch times and the generator.
// - The frame's completion handler runs on that thread after the GPU has
//   finished the frame and only reads the small live picture back; the
//   analysis then runs on the live queue "vw-live".
// - The job reaches the effect only through the shared mailbox: `generation`
//   and the delivery, under its `Sperre`, held only around those reads and
//   writes. A restart raises the generation, so a job started before it
//   delivers nothing. A job that outlives the effect finds it gone and stops.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "NativerEffekt.h"
#include "Puffer.h"
#include "Sperre.h"
#include "Textur.h"
#include "VwDienste.h"
#include "VwGPU.h"
#include "VwZufall.h"
#include "VwpSzenendaten.h"

class EffektSchritt;

class NativPredatorTarnung : public NativerEffekt {
public:
    using Daten = VwpSzenendaten::Daten;

    // The per-frame record of the kernels (buffer 1), 32 bytes.
    struct Param {
        float groesse[2] = {0.0f, 0.0f};  // working width, height
        float jetzt = 0.0f;                // clock seconds modulo 500 pi
        float seit = 0.0f;                 // seconds since the engage started
        float engage = 1.6f;
        float front = 0.0f;                // the front's row, from the top
        std::int32_t glitch = 0;           // 1 during a glitch
        std::int32_t funken = 0;           // 1 when sparks were made this frame
    };

    // Length of the engage, of a glitch, and the clock's period in the kernels (500 pi).
    static constexpr double kEngage = 1.6;
    static constexpr double kAussetzer = 0.35;
    static constexpr double kPeriode = 1570.7963267948965;
    // The working picture's short side below which the input passes through.
    static constexpr int kKurzMin = 120;

    // The generator seeded with the wall clock in milliseconds.
    NativPredatorTarnung();
    // The generator seeded with `saat` (tests, the benchmark).
    explicit NativPredatorTarnung(std::uint64_t saat);
    ~NativPredatorTarnung() override;
    NativPredatorTarnung(const NativPredatorTarnung&) = delete;
    NativPredatorTarnung& operator=(const NativPredatorTarnung&) = delete;

    // ---- The effect contract ----
    std::string name() const override { return "Predator-Tarnung"; }
    std::string kategorie() const override { return "Verwandlungen"; }
    const Shadertext& shader() const override;
    // One frame; render thread.
    void rendern(EffektSchritt& s) override;
    // Only a frame gap or a new size restarts the effect.
    void aktivieren() override {}
    EffektOptionen optionen() const override { return {}; }
    void option(const std::string&, const std::string&) override {}
    bool nutztZellen() const override { return false; }

    // The scene data of one analysed live picture; live queue.
    static Daten vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                             const std::optional<VwPlatte::Stand>& platte) {
        return VwpSzenendaten::vorbereiten(rgb, b, h, maske, platte);
    }
    // Arcs over the person from the effect's own generator; render thread.
    VwFeld boegen(const Daten& d, int b, int h, int anzahl, std::optional<double> nahe) {
        return VwpSzenendaten::boegen(d, b, h, anzahl, nahe, zufall_);
    }

    // ---- For tests and the benchmark ----
    // Puts another set of services in place (before the first frame).
    void diensteSetzen(std::shared_ptr<const VwDienste> d) { dienste_ = std::move(d); }
    const std::pair<int, int>& arbeitsmass() const { return intern_; }
    bool laeuft() const { return laeuft_; }
    const Daten* daten() const { return daten_.get(); }
    std::optional<double> eingeschaltet() const { return eingeschaltet_; }
    double naechsterAussetzer() const { return naechsterAussetzer_; }
    double aussetzerBis() const { return aussetzerBis_; }
    int64_t generationJetzt();
    // The record of the last frame that reached the camouflage passes.
    const Param& param() const { return param_; }
    const VwZufall& zufall() const { return zufall_; }

private:
    struct Postfach;

    void neuStart(int w, int h);
    void analyseStarten(EffektSchritt& s);
    void live(EffektSchritt& s);
    const VwDienste& dienste();
    void einmalMelden(const std::string& text);

    std::shared_ptr<Postfach> post_;
    std::shared_ptr<const VwDienste> dienste_;
    int32_t letztesBild_ = -10;
    std::pair<int, int> groesse_{0, 0};
    std::pair<int, int> intern_{0, 0};
    // `klein` is shared with the completion handler that reads it back.
    std::shared_ptr<Textur> klein_;
    Textur t1_, t2_, grau_, grauBlur_, zw_, hoehe_, hoeheBlur_, ergebnis_, funken_, rauschTex_;
    bool laeuft_ = false;
    std::shared_ptr<const Daten> daten_;
    std::optional<double> eingeschaltet_;
    double naechsterAussetzer_ = 0.0;
    double aussetzerBis_ = 0.0;
    VwZufall zufall_;
    VwRing ring_;
    Param param_;
    bool gemeldet_ = false;
};

static_assert(sizeof(NativPredatorTarnung::Param) == 32);
