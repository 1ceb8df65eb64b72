#pragma once
// The fluid transformations: the frozen person melts as a particle fluid
// that flows down and drains into a shining puddle on the floor, drawn as
// liquid chrome, gold, glass, lava or honey. One class, one registry entry
// per art. Once the melt has run its course the recorded history plays as a
// loop: the end held, the melt backwards, the intact person held, the melt
// forwards again. "Aus der Pfütze" computes its whole melt first and then
// shows it starting from the puddle. "Formwandler" uses this class only as
// the frame of the shape-shifter (`VwFormwandlerZustand`), which draws with
// its full-size textures: chrome, a countdown for a new pose, then the figure
// flowing between the two poses in a loop (`formwandlerZeichnen`,
// `formMorph`).
//
// Each frame shows one snapshot of the simulation: the particles are
// splatted into a displacement field that warps the frozen photo, which then
// fades into the shaded material over the background with contact shadows
// and a puddle (`zeichnen`, `darstellen`).
//
// There is no separate GPU queue: the live run of a frame goes into the
// frame's own command stream before its drawing, and the puddle art computes
// its whole melt at once when the scene is set up (the render path waits for
// it once).
//
// Threads: as its base. `zusatzVorbereiten` runs on the analysis queue and
// touches nothing of the object. Everything else runs on the render thread;
// the completion handlers of a frame run there too after the GPU finished,
// and reach the history only through `Verlauf` (held weakly) under its lock.
// A handler of an older generation (a reset happened since) drops its result.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Sperre.h"
#include "Textur.h"
#include "VwFormwandlerZustand.h"
#include "VwSimStart.h"
#include "VwVerwandlung.h"
#include "VwfSimulation.h"

class NativFluidVerwandlung : public VwVerwandlung {
public:
    enum class Art { metallII, gold, glas, lava, honig, pfuetze, formwandler };

    // The extra preparation result of a scene: the seeded particles, and
    // for lava the crack map.
    struct Zusatz : VwZusatz {
        VwSimStart start;
        std::optional<VwFeld> risse;
    };

    // The record of every drawing kernel (buffer 1), 80 bytes.
    struct Bild {
        std::array<float, 4> rahmen{};   // person box x, y, width, height
        std::array<float, 2> groesse{};  // working picture width, height
        float t = 0.0f;
        float mm = 0.0f;        // photo to material
        float bodenPx = 0.0f;
        float initial = 0.0f;   // particle count
        float sx = 0.0f, sy = 0.0f;
        float soft = 0.0f;      // melting progress
        float kuehl = 0.0f;     // lava cooling
        float hitze = 0.0f;     // lava heat
        float reveal = 0.0f;    // frozen picture to the effect
        std::int32_t art = 0;
        std::int32_t n = 0;
        std::int32_t gw2 = 0, gh2 = 0;
    };

    // The history shared with the completion handlers.
    struct Verlauf {
        Sperre sperre;
        std::vector<std::shared_ptr<VwfEintrag>> eintraege;
        std::int64_t generation = 0;
        bool vorausFertig = false;
        bool vorausLaeuft = false;
        bool simLaeuft = false;
    };

    explicit NativFluidVerwandlung(Art art);
    ~NativFluidVerwandlung() override;

    std::string name() const override { return nameVon(art_); }
    const Shadertext& shader() const override;
    std::string px() const override { return "vwf"; }
    std::shared_ptr<const VwZusatz> zusatzVorbereiten(const VwVorbereitung& v) override;
    void einrichten(EffektSchritt& s, const VwVorbereitung& v) override;
    std::vector<VwVorrat::Art> vorratArten(int b, int h) const override;
    bool zeichnenLive(EffektSchritt& s, double t) override;
    void zuruecksetzen() override;
    bool vorbereitet() const override { return art_ == Art::formwandler || sim_ != nullptr; }

    Art art() const { return art_; }
    VwStoff stoff() const { return stoffVon(art_); }
    // Runs the simulation on the GPU's second queue, beside the frames; off:
    // in the frame's stream, the puddle art's whole melt at the scene's
    // arrival (tests of that path). Read at the next scene.
    bool eigeneSchlange = true;

    // ---- Pure parts, for tests ----
    static std::string nameVon(Art art);
    static VwStoff stoffVon(Art art);
    // The material number of the drawing kernels: 1 gold, 2 glass, 3 lava, 4 honey, else 0 (chrome).
    static int artWert(Art art);
    // The surface kernel of a material number (one entry per material).
    static std::string oberflaecheKernel(int artWert);
    // The drawing record at time t for a scene and its simulation grid.
    static Bild bildRecord(Art art, double t, const VwCV::Kasten& rahmen, int b, int h, int bodenPx, const VwSimStart& start);
    // The lava crack map of a b x h scene (the same for every scene of that size).
    static VwFeld risseKarte(int b, int h);
    // The extra preparation of a scene for an art (none for the shape-shifter).
    static std::shared_ptr<const Zusatz> zusatzFuer(Art art, const VwVorbereitung& v);
    // History time of the melt loop at t with the end E (period 2E + 3.5 s).
    static double schleifenZeit(double t, double E);
    // History time of the puddle art's loop at r = t - versatz (period 2E + 2.5 s).
    static double pfuetzenZeit(double r, double E);
    // The latest finished snapshot not after t, else the first entry; none for an empty list.
    static std::shared_ptr<VwfEintrag> eintragIn(const std::vector<std::shared_ptr<VwfEintrag>>& l, double t);
    // Where the puddle art cuts its history: the first entry after 1.7 s with
    // fewer than 1.5 % of the n particles alive, else the last.
    static std::size_t schnitt(const std::vector<std::shared_ptr<VwfEintrag>>& l, int n);

    // ---- State, for tests ----
    const VwfSimulation* simulation() const { return sim_.get(); }
    std::optional<double> schleifenEnde() const { return schleifenEnde_; }
    double versatz() const { return versatz_; }
    std::vector<std::shared_ptr<VwfEintrag>> verlaufKopie() const;
    std::int64_t generation() const;
    // The drawing's A (alpha in red) and lava's glow E of the last frame.
    const Textur& texturA() const { return tA_; }
    const Textur& texturE() const { return tE_; }
    // The liquid's extent of the last frame (maxima of -x, x, -y, y) and the
    // surface pass's three group counts; all 0 before a scene.
    std::array<std::int32_t, 7> kastenLesen() const;

    // The shape-shifter's state of the current scene; none before a scene
    // and for the other arts.
    const VwFormwandlerZustand* formZustand() const { return form_.get(); }
    // The parameter record of the morph kernels (buffer 1), 32 bytes.
    struct FormParam {
        std::array<float, 2> groesse{};
        float s = 0.0f;
        float erwartet = 0.0f;
        float sag = 0.0f;
        std::int32_t n = 0;
        std::int32_t gw = 0, gh = 0;
    };
    // The record for a working picture of b x h at pose blend s.
    static FormParam formParam(int b, int h, float s, int n, long long festAnzahl, float sag);
    // The surface record of the morph at time g.
    static Bild formBild(double g, const VwCV::Kasten& rahmen, int b, int h, int bodenPx);

    // The history entry to show at t (the caller holds the history's lock).
    std::shared_ptr<VwfEintrag> eintrag(double t) const { return eintragIn(verlauf_->eintraege, t); }

private:
    // The live run towards t and the snapshot to draw.
    std::shared_ptr<VwfEintrag> live(EffektSchritt& s, double t);
    // Hands `lauf` to the simulation's own queue with a copy of the pass (the
    // queue's context and command buffer, the frame's uniforms and engine,
    // no textures). False when nothing was queued.
    bool aufSchlange(EffektSchritt& s, std::function<void(EffektSchritt&, VwfSimulation&)> lauf);
    // Snapshot to displacement field, then `darstellen`.
    // False when a resource is missing (nothing drawn).
    bool zeichnen(EffektSchritt& s, double t, const VwfEintrag& e);
    bool darstellen(EffektSchritt& s, const Puffer& bild, const Puffer& schnapp, const Textur& felder);
    // The depth of A blurred into A1 over the rectangles of `kasten`, its
    // groups read by the GPU (`indirekt`) or over the whole picture.
    void tiefeGlaetten(EffektSchritt& s, const Puffer& kasten, bool indirekt);
    // After vwf_feld or vwf_formFeld filled `kastenPuffer_`: the depth blur
    // and the surface `kernel` over the rectangle of the liquid (the whole
    // picture when vwf_kasten is missing).
    void oberflaecheRechnen(EffektSchritt& s, const std::string& kernel, const Textur& risse, const Puffer& bild,
                            const Puffer& schnapp);
    // The shape-shifter: one frame at t, and the morph at time g into `ergebnis`.
    bool formwandlerZeichnen(EffektSchritt& s, double t);
    bool formMorph(EffektSchritt& s, double g, VwFormwandlerZustand& z);
    bool formCountdown(EffektSchritt& s, double t, VwFormwandlerZustand& z);
    void formAufnehmen(EffektSchritt& s, VwFormwandlerZustand& z);
    void zweitePoseLaden(VwFormwandlerZustand& z, const VwFormwandlerZustand::Ergebnis& e);
    // The puddle art.
    void vorausStarten(EffektSchritt& s);
    void vorausWeiter(EffektSchritt& s);
    bool pfuetzeZeichnen(EffektSchritt& s, double t);

    const Art art_;
    // Shared with the job of the own queue that runs on it.
    std::shared_ptr<VwfSimulation> sim_;
    std::shared_ptr<Verlauf> verlauf_ = std::make_shared<Verlauf>();
    std::optional<double> schleifenEnde_;
    double versatz_ = 0.0;
    int vorausK_ = 0;
    std::shared_ptr<VwfEintrag> pfuetzenEintrag_;
    Textur risseTex_;
    Textur tA_, tA1_, tM_, tAS_, tC_, tE_, tZw_;
    Textur tKlein_, tKleinZw_, tS1_, tGlKlein_, tGl_, tGlZw_;
    Textur tF_, tFZw_;
    Puffer fSX_, fSY_, fW_;
    Puffer rahmenPuffer_;
    // The extent of the liquid (maxima of -x, x, -y, y), the group counts
    // and rectangles of the passes that only the liquid needs (vwf_kasten);
    // the whole picture when vwf_kasten is missing.
    using Kasten = std::array<std::int32_t, 24>;
    Puffer kastenPuffer_, ganzKasten_;
    std::unique_ptr<VwFormwandlerZustand> form_;
};

static_assert(sizeof(NativFluidVerwandlung::Bild) == 80);
static_assert(sizeof(NativFluidVerwandlung::FormParam) == 32);
