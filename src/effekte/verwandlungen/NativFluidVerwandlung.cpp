/*
 * Draws the melting arts from snapshots of a particle simulation and the shape-shifter from
 * scattered point pairs. A snapshot is splatted onto a grid, blurred into a displacement field,
 * turned into a surface and composed with the scene. Most arts simulate live and, once nothing is
 * left, replay the stored snapshots back and forth; the puddle computes its snapshots ahead and
 * starts from the end. The shape-shifter has its own sequence of phases and shares only the
 * surface step. The history verlauf_ is shared with completion handlers, so it is used under its
 * lock, and its generation number tells a handler that its scene is gone.
 */
#include "NativFluidVerwandlung.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

#include <epoxy/gl.h>

#include "EffektSchritt.h"
#include "NativVerwandlungen.h"
#include "NativeBildeffekte.h"
#include "Nebenschlange.h"
#include "VwCV.h"
#include "VwZufall.h"
#include "verwandlungen_shader.h"

namespace {

// Smoothstep of x clamped to 0..1, in double precision.
double glaetten(double x) {
    // Callers pass ratios far outside 0..1, such as (t - 6) / 6 = -1 at t = 0. Without the clamp
    // the polynomial would leave the range and turn back after 1.
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

Textur nativFluidVerwandlungFeldPlatz(int b, int h) { return VwGPU::platz(Texturformat::rgba32f, b, h); }

// A float texture set to (0, 0, 0, a) everywhere.
void nativFluidVerwandlungLeeren(Textur& t, float a) {
    if (!t) return;
    const float wert[4] = {0.0f, 0.0f, 0.0f, a};
    glClearTexImage(t.id(), 0, GL_RGBA, GL_FLOAT, wert);
}

// Steps of the puddle art's precomputation: 1/30 s each, at most 16 s.
constexpr int kVorausSchritte = 480;
constexpr double kSchrittZeit = 1.0 / 30.0;
// Outputs a thread of vwf_feldQuer / vwf_feldRunter / vwf_schattenQuer /
// vwf_schattenRunter makes along the blur.
constexpr int kFeldJe = 8;
// The depth blur of the surface: its sigma, and the outputs a thread of
// vwf_gaussTiefe makes along it.
constexpr float kFluidTiefeSigma = 0.85f;
// Thread counts are divided by this number and rounded up: 1001 columns take 126 threads. It
// therefore has to agree with the kernel, or part of the picture would stay unwritten.
constexpr int kFluidTiefeJe = 8;

}  // namespace

NativFluidVerwandlung::NativFluidVerwandlung(Art art) : art_(art) {}

// beenden runs here, while the members of this class still exist; by the time the base destructor
// runs they are already destroyed.
NativFluidVerwandlung::~NativFluidVerwandlung() { beenden(); }

const Shadertext& NativFluidVerwandlung::shader() const {
    namespace k = shader::verwandlungen;
    static const Shadertext t{&k::vwf_gauss,
                              &k::vwf_flaeche,
                              &k::vwf_ausgabe,
                              &k::vwf_live,
                              &k::vwf_szene,
                              &k::vwf_sim,
                              &k::vwf_simGross,
                              &k::vwf_merken,
                              &k::vwf_streuen,
                              &k::vwf_feldQuer,
                              &k::vwf_feldRunter,
                              &k::vwf_feld,
                              &k::vwf_schattenQuer,
                              &k::vwf_schattenRunter,
                              &k::vwf_oberflaeche,
                              &k::vwf_oberflaecheGold,
                              &k::vwf_oberflaecheGlas,
                              &k::vwf_oberflaecheLava,
                              &k::vwf_oberflaecheHonig,
                              &k::vwf_bild,
                              &k::vwf_bildLava,
                              &k::vwf_gaussTiefe,
                              &k::vwf_blende,
                              &k::vwf_formStreuen,
                              &k::vwf_formTex,
                              &k::vwf_formQuot,
                              &k::vwf_formFeld,
                              &k::vwf_formBild,
                              &k::vwf_live255,
                              &k::vwf_kasten,
                              &k::vwf_flaecheAS};
    return t;
}

std::string NativFluidVerwandlung::nameVon(Art art) {
    switch (art) {
        case Art::metallII: return "Flüssigmetall-Schmelze II";
        case Art::gold: return "Flüssiggold";
        case Art::glas: return "Flüssigglas";
        case Art::lava: return "Lava-Schmelze";
        case Art::honig: return "Honig-Schmelze";
        case Art::pfuetze: return "Aus der Pfütze";
        case Art::formwandler: return "Formwandler";
    }
    return "";
}

VwStoff NativFluidVerwandlung::stoffVon(Art art) {
    // These values serve metal II, gold, the puddle and the shape-shifter. Glass, lava and honey
    // replace the whole record, so a change here does not reach them.
    VwStoff s{1.2f, 110.0f, 0.04f, 0.5f, 60.0f, 1.0f, 0.15f, 1.7, 4.5};
    if (art == Art::glas) s = VwStoff{1.2f, 90.0f, 0.04f, 0.4f, 80.0f, 1.0f, 0.15f, 1.7, 4.5};
    if (art == Art::lava) s = VwStoff{3.0f, 150.0f, 0.18f, 0.6f, 45.0f, 0.8f, 0.10f, 1.7, 5.5};
    if (art == Art::honig) s = VwStoff{5.0f, 200.0f, 0.45f, 0.5f, 90.0f, 0.5f, 0.08f, 1.7, 6.5};
    return s;
}

// The number goes into the drawing record and also selects the surface kernel through
// oberflaecheKernel. Metal II, the puddle and the shape-shifter share 0 and thus one surface.
int NativFluidVerwandlung::artWert(Art art) {
    switch (art) {
        case Art::gold: return 1;
        case Art::glas: return 2;
        case Art::lava: return 3;
        case Art::honig: return 4;
        default: return 0;
    }
}

std::string NativFluidVerwandlung::oberflaecheKernel(int artWert) {
    switch (artWert) {
        case 1: return "vwf_oberflaecheGold";
        case 2: return "vwf_oberflaecheGlas";
        case 3: return "vwf_oberflaecheLava";
        case 4: return "vwf_oberflaecheHonig";
        default: return "vwf_oberflaeche";
    }
}

namespace {

// The fields of the drawing record that depend only on the scene and the time.
NativFluidVerwandlung::Bild bildZeit(double t, const VwCV::Kasten& rahmen, int b, int h, int bodenPx, const VwStoff& st) {
    NativFluidVerwandlung::Bild B;
    B.rahmen = {static_cast<float>(rahmen.x), static_cast<float>(rahmen.y), static_cast<float>(rahmen.b),
                static_cast<float>(rahmen.h)};
    B.groesse = {static_cast<float>(b), static_cast<float>(h)};
    B.t = static_cast<float>(t);
    // All these ramps depend on the effect time passed in, not on the clock, so they run backwards
    // by themselves when the loop does. Cooling goes from 6 to 12 s and is 0.5 at t = 9; heat goes
    // from 0.3 to 2.5 s and is 0.5 at t = 1.4.
    B.mm = static_cast<float>(glaetten(t / 1.5));
    B.bodenPx = static_cast<float>(bodenPx);
    B.soft = static_cast<float>(glaetten((t - st.meltStart) / st.meltRamp));
    B.kuehl = static_cast<float>(glaetten((t - 6.0) / 6.0));
    B.hitze = static_cast<float>(glaetten((t - 0.3) / 2.2));
    B.reveal = static_cast<float>(glaetten(t / 0.35));
    return B;
}

}  // namespace

NativFluidVerwandlung::Bild NativFluidVerwandlung::bildRecord(Art art, double t, const VwCV::Kasten& rahmen, int b,
                                                             int h, int bodenPx, const VwSimStart& start) {
    Bild B = bildZeit(t, rahmen, b, h, bodenPx, stoffVon(art));
    const int n = static_cast<int>(start.teilchen.size());
    B.initial = static_cast<float>(n);
    B.sx = start.sx;
    B.sy = start.sy;
    B.art = artWert(art);
    B.n = n;
    // Twice the simulation grid in each direction, the same size einrichten gives the field
    // textures and the three accumulators. Both places have to change together.
    B.gw2 = 2 * start.gw;
    B.gh2 = 2 * start.gh;
    return B;
}

// Builds crack lines from smoothed noise: wherever the noise passes through 0 the map reaches its
// full weight, and it falls off quickly to both sides. A coarse layer and a finer, weaker one are
// joined by the larger value. The seed is fixed, so a given size yields the same cracks every
// time, as long as the layers draw their numbers in this order.
VwFeld NativFluidVerwandlung::risseKarte(int b, int h) {
    VwFeld risse(std::max(b, 0), std::max(h, 0), 1);
    if (b < 1 || h < 1) return risse;
    VwZufall z(0x7A41463B56294C82ULL);
    const float sigmas[2] = {std::max(static_cast<float>(b) / 90.0f, 2.0f), std::max(static_cast<float>(b) / 220.0f, 1.0f)};
    const float gewichte[2] = {1.0f, 0.6f};
    for (int o = 0; o < 2; ++o) {
        const VwFeld glatt = VwCV::gauss(z.normalFeld(b, h), sigmas[o]);
        double summe = 0.0;
        for (float x : glatt.d) summe += x;
        const double m = summe / static_cast<double>(glatt.d.size());
        double q = 0.0;
        for (float x : glatt.d) q += (x - m) * (x - m);
        const double s = std::sqrt(q / static_cast<double>(glatt.d.size()));
        for (std::size_t i = 0; i < glatt.d.size(); ++i) {
            // Dividing by the spread makes the line width independent of the blur; the small
            // addend avoids a division by zero on a flat field. A value of 0 gives 1, 0.22 spreads
            // give 0.37, and half a spread gives less than 0.01.
            const double zz = static_cast<double>(glatt.d[i]) / (s + 1e-6);
            const double w = gewichte[o] * std::exp(-(zz / 0.22) * (zz / 0.22));
            risse.d[i] = std::max(risse.d[i], static_cast<float>(w));
        }
    }
    return risse;
}

std::shared_ptr<const NativFluidVerwandlung::Zusatz> NativFluidVerwandlung::zusatzFuer(Art art, const VwVorbereitung& v) {
    if (art == Art::formwandler) return nullptr;
    auto z = std::make_shared<Zusatz>();
    // The cell size follows the scene height, which keeps the grid at about 64 rows: 1080 rows
    // give cells of 16.9 pixels. Below 192 rows the lower bound of 3 pixels holds and the grid has
    // fewer rows.
    const double zelle = std::max(static_cast<double>(v.h) / 64.0, 3.0);
    z->start = VwSimStart(v.maske, zelle, v.bodenPx, v.rahmen.h, 7);
    if (art == Art::lava) z->risse = risseKarte(v.b, v.h);
    return z;
}

std::shared_ptr<const VwZusatz> NativFluidVerwandlung::zusatzVorbereiten(const VwVorbereitung& v) {
    return zusatzFuer(art_, v);
}

// Folds the clock into end held 2 s, backwards for E, start held 1.5 s, forwards for E. With E = 8
// the period is 19.5: t = 8 gives 8, t = 13 gives 5, t = 18.5 gives 0 and t = 20 gives 0.5. Phase
// 0 is t = E, so the change from the live phase continues at the end of the melt.
double NativFluidVerwandlung::schleifenZeit(double t, double E) {
    const double P = 2.0 * E + 3.5;
    double r = std::fmod(t - E, P);
    if (r < 0.0) r += P;
    if (r < 2.0) return E;
    if (r < 2.0 + E) return E - (r - 2.0);
    if (r < 3.5 + E) return 0.0;
    return r - 3.5 - E;
}

// Like schleifenZeit, but rein = 0 is already the held end, here 1 s long, so the figure rises
// from the puddle first. With E = 10 the period is 22.5, and rein = 4 gives 7.
double NativFluidVerwandlung::pfuetzenZeit(double rein, double E) {
    const double P = 2.0 * E + 2.5;
    double r = std::fmod(rein, P);
    if (r < 0.0) r += P;
    if (r < 1.0) return E;
    if (r < 1.0 + E) return E - (r - 1.0);
    if (r < 2.5 + E) return 0.0;
    return r - 2.5 - E;
}

// Finds the last finished snapshot that is not later than t. The list must ascend in time, because
// the search stops at the first later one. Among snapshots at 0, 0.5 and 1.0, t = 0.7 picks 0.5.
// If none fits, the first entry is returned, and an empty list gives null.
std::shared_ptr<VwfEintrag> NativFluidVerwandlung::eintragIn(const std::vector<std::shared_ptr<VwfEintrag>>& l, double t) {
    if (l.empty()) return nullptr;
    std::shared_ptr<VwfEintrag> wahl = l.front();
    for (const auto& e : l) {
        if (!e || !e->fertig) continue;
        if (t + 1e-9 >= e->zeit) wahl = e;
        else break;
    }
    return wahl;
}

// Finds where the precomputed melt may end: the first snapshot after 1.7 s with fewer than 1.5 %
// of the n particles left, that is below 30 of 2000. If none gets that low, the last index is
// taken. The headers must have been read, since the count of living particles comes from them.
std::size_t NativFluidVerwandlung::schnitt(const std::vector<std::shared_ptr<VwfEintrag>>& l, int n) {
    const double grenze = 0.015 * static_cast<double>(n);
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i]->zeit > 1.7 && static_cast<double>(l[i]->lebend) < grenze) return i;
    return l.empty() ? 0 : l.size() - 1;
}

// Copies the list of pointers under the lock, so the caller can walk it while handlers append. The
// snapshots themselves are shared, not copied.
std::vector<std::shared_ptr<VwfEintrag>> NativFluidVerwandlung::verlaufKopie() const {
    return verlauf_->sperre.mit([&] { return verlauf_->eintraege; });
}

std::array<std::int32_t, 7> NativFluidVerwandlung::kastenLesen() const {
    // Seven 32-bit values, the first 28 bytes of the extent buffer; they stay 0 while that buffer
    // does not exist.
    std::array<std::int32_t, 7> k{};
    if (kastenPuffer_) kastenPuffer_.lesen(k.data(), sizeof k);
    return k;
}

std::int64_t NativFluidVerwandlung::generation() const {
    return verlauf_->sperre.mit([&] { return verlauf_->generation; });
}

// Lists what the scene will take from the pool, so the numbers must follow the code that takes it:
// seven full-size and six quarter-size textures in einrichten, the lava's crack map there too, and
// s3 and s3zw of the shape-shifter in formMorph. The field textures are not listed, as their size
// comes from the simulation grid.
std::vector<VwVorrat::Art> NativFluidVerwandlung::vorratArten(int b, int h) const {
    std::vector<VwVorrat::Art> arten = VwVerwandlung::vorratArten(b, h);
    const int kb = std::max(1, b / 4), kh = std::max(1, h / 4);
    for (int i = 0; i < 7; ++i) arten.push_back({Texturformat::rgba32f, std::max(b, 1), std::max(h, 1)});
    for (int i = 0; i < 6; ++i) arten.push_back({Texturformat::rgba32f, kb, kh});
    if (art_ == Art::lava) arten.push_back({Texturformat::r32f, std::max(b, 1), std::max(h, 1)});  // the crack map
    if (art_ == Art::formwandler)  // the shape-shifter's two full-size planes
        for (int i = 0; i < 2; ++i) arten.push_back({Texturformat::rgba32f, std::max(b, 1), std::max(h, 1)});
    return arten;
}

// Sets up one scene in an order that matters: the textures and extent buffers that both drawing
// paths use, then the shape-shifter's state or the simulation, then the history, and last the
// puddle's precomputation, which needs both simulation and history. Leaving early keeps sim_
// empty, and zeichnenLive then draws nothing for the simulated arts.
void NativFluidVerwandlung::einrichten(EffektSchritt& s, const VwVorbereitung& v) {
    // 1: working textures at full and quarter size, made ahead where they could be.
    const int b = std::max(v.b, 1), h = std::max(v.h, 1);
    const int kb = std::max(1, v.b / 4), kh = std::max(1, v.h / 4);
    for (Textur* t : {&tA_, &tA1_, &tM_, &tAS_, &tC_, &tE_, &tZw_}) *t = vorrat.nehmen(Texturformat::rgba32f, b, h);
    for (Textur* t : {&tKlein_, &tKleinZw_, &tS1_, &tGlKlein_, &tGl_, &tGlZw_})
        *t = vorrat.nehmen(Texturformat::rgba32f, kb, kh);
    rahmenPuffer_ = Puffer::erzeugen(16);
    kastenPuffer_ = Puffer::erzeugen(sizeof(Kasten));
    ganzKasten_ = Puffer::erzeugen(sizeof(Kasten));
    // The whole picture (the group counts stay unread: these passes are
    // dispatched over the picture).
    Kasten ganz{};
    // Limits are inclusive: a width of 1920 gives 1919. The first box holds right and bottom at
    // entries 1 and 3, the boxes at 12 and 20 hold them in their third and fourth entry; the lower
    // limits stay 0.
    ganz[1] = b - 1;
    ganz[3] = h - 1;
    for (int i : {12, 20}) {
        ganz[static_cast<std::size_t>(i) + 2] = b - 1;
        ganz[static_cast<std::size_t>(i) + 3] = h - 1;
    }
    if (ganzKasten_) ganzKasten_.schreiben(ganz.data(), sizeof ganz);
    // The surface leaves C and E alone outside the liquid, where the picture
    // weighs them by an alpha of 0: they start as the surface writes there.
    nativFluidVerwandlungLeeren(tC_, 0.0f);
    nativFluidVerwandlungLeeren(tE_, 1.0f);
    // 2: the shape-shifter draws with these textures alone.
    if (art_ == Art::formwandler) {
        form_ = std::make_unique<VwFormwandlerZustand>();
        return;
    }
    // 3.
    const auto* z = dynamic_cast<const Zusatz*>(v.zusatz.get());
    if (!z) return;
    // 4.
    sim_ = std::make_shared<VwfSimulation>(z->start, stoff());
    if (!sim_->bereit()) {
        sim_.reset();
        einmalMelden("Puffer der Simulation fehlen, das eingefrorene Bild bleibt stehen");
        return;
    }
    // This pointer decides the mode for the whole scene: with it live and vorausStarten send their
    // steps to the own queue, without it the steps go into the frame's own stream.
    if (eigeneSchlange) sim_->schlange = s.gpu.nebenschlange();
    // 5-6.
    auto anfang = art_ == Art::pfuetze ? nullptr : sim_->anfang();
    verlauf_->sperre.mit([&] {
        verlauf_->eintraege.clear();
        if (anfang) verlauf_->eintraege.push_back(anfang);
    });
    if (art_ == Art::pfuetze) pfuetzenEintrag_ = sim_->pfuetze();
    // 7.
    if (z->risse) risseTex_ = VwGPU::feldTextur(*z->risse, &vorrat);
    // 8.
    const int fb = std::max(2 * z->start.gw, 1), fh = std::max(2 * z->start.gh, 1);
    for (Textur* t : {&tFZw_, &tF_}) *t = nativFluidVerwandlungFeldPlatz(fb, fh);
    // Each accumulator holds one 32-bit value per field cell: a grid of 120 x 64 gives a field of
    // 240 x 128 and 122,880 bytes.
    const std::size_t bytes = std::max<std::size_t>(16, 4 * static_cast<std::size_t>(fb) * static_cast<std::size_t>(fh));
    fSX_ = Puffer::erzeugen(bytes);
    fSY_ = Puffer::erzeugen(bytes);
    fW_ = Puffer::erzeugen(bytes);
    // 9.
    if (art_ == Art::pfuetze) vorausStarten(s);
}

// Raising the generation under the same lock that clears the list makes handlers of runs still
// under way drop their results. Both running flags are cleared for the next scene, and those late
// handlers leave them alone. A job on the own queue holds its own reference to the simulation, so
// releasing sim_ does not pull it away.
void NativFluidVerwandlung::zuruecksetzen() {
    sim_.reset();
    verlauf_->sperre.mit([&] {
        verlauf_->eintraege.clear();
        ++verlauf_->generation;
        verlauf_->vorausFertig = false;
        verlauf_->vorausLaeuft = false;
        verlauf_->simLaeuft = false;
    });
    schleifenEnde_.reset();
    versatz_ = 0.0;
    vorausK_ = 0;
    pfuetzenEintrag_.reset();
    risseTex_ = Textur();
    form_.reset();
}

// Sends each art to its drawing path. The simulated arts stay in the live phase until
// schleifenEnde_ is set and from then on only replay snapshots at the folded time.
bool NativFluidVerwandlung::zeichnenLive(EffektSchritt& s, double t) {
    if (art_ == Art::formwandler) return formwandlerZeichnen(s, t);
    if (!sim_) return false;
    if (art_ == Art::pfuetze) return pfuetzeZeichnen(s, t);
    if (!schleifenEnde_) {
        // Live phase.
        const auto e = live(s, t);
        const bool gezeichnet = zeichnen(s, t, *e);
        const auto neuester = verlauf_->sperre.mit([&]() -> std::shared_ptr<VwfEintrag> {
            const auto& l = verlauf_->eintraege;
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if ((*it)->fertig) return *it;
            return nullptr;
        });
        // The melt is over when the newest finished snapshot has no living particle; the bound of
        // 1.7 s keeps an early count of 0 from ending it. Otherwise the live phase is cut off
        // after 16 s at the newest finished snapshot. The decision takes effect with the next
        // frame, as this one is already drawn.
        if (neuester && neuester->lebend == 0 && neuester->zeit > 1.7) schleifenEnde_ = neuester->zeit;
        else if (t > 16.0) schleifenEnde_ = neuester ? neuester->zeit : t;
        return gezeichnet;
    }
    // Loop phase.
    const double sZeit = schleifenZeit(t, *schleifenEnde_);
    // Only the look-up needs the lock. The returned pointer keeps the snapshot alive while it is
    // drawn.
    const auto e = verlauf_->sperre.mit([&] { return eintrag(sZeit); });
    return e && zeichnen(s, sZeit, *e);
}

// Hands a piece of simulation work to the own queue and reports whether it was accepted; on false
// the caller must take back the flag it has set. The job owns a reference to the simulation, while
// the shader library is held by plain pointer and has to outlive the job.
bool NativFluidVerwandlung::aufSchlange(EffektSchritt& s, std::function<void(EffektSchritt&, VwfSimulation&)> lauf) {
    Nebenschlange* q = sim_ ? sim_->schlange : nullptr;
    if (!q) return false;
    // Looked up here first: a first look-up may compile, which only the
    // effect context does.
    for (const char* k : {"vwf_sim", "vwf_simGross", "vwf_merken"}) (void)s.bibliothek.computePipeline(k);
    NativeBildeffekte* bibliothek = &s.bibliothek;
    return q->einreihen([sim = sim_, bibliothek, u = s.u, lauf = std::move(lauf)](GPU& gpu, Befehlspuffer& cb) {
        // The simulation neither reads the camera picture nor writes to the output, so the step
        // for the other queue gets an empty texture for both.
        Textur leer;
        EffektSchritt kopie(cb, gpu, leer, leer, u, *bibliothek, nullptr);
        lauf(kopie, *sim);
    });
}

// Advances the simulation to t and returns the snapshot to draw. With an own queue that snapshot
// may lag behind t; without one it is encoded in this very frame.
std::shared_ptr<VwfEintrag> NativFluidVerwandlung::live(EffektSchritt& s, double t) {
    if (sim_->schlange) {
        // At most one run on the own queue; the frame draws the newest
        // finished snapshot and never waits for the run.
        const auto stand = verlauf_->sperre.mit([&] { return std::pair{verlauf_->generation, verlauf_->simLaeuft}; });
        const std::int64_t g = stand.first;
        // The order of the test matters: simZeit is looked at only when no run is under way. The
        // margin of 1 ms avoids a run when the simulation is already at t.
        if (!stand.second && sim_->simZeit < t - 0.001) {
            verlauf_->sperre.mit([&] { verlauf_->simLaeuft = true; });
            // The handler may fire after this object is gone. A weak reference lets it notice that
            // instead of keeping the history alive.
            std::weak_ptr<Verlauf> schwach = verlauf_;
            const bool unterwegs = aufSchlange(s, [schwach, g, t](EffektSchritt& k, VwfSimulation& sim) {
                auto e = sim.kodieren(k, t);
                k.cb.beiAbschluss([schwach, g, e] {
                    const auto verlauf = schwach.lock();
                    if (!verlauf) return;
                    verlauf->sperre.mit([&] {
                        // Leaves before simLaeuft is touched: by now that flag belongs to the next
                        // scene, which may have a run of its own.
                        if (verlauf->generation != g) return;
                        e->kopfLesen();
                        auto& l = verlauf->eintraege;
                        // Appending only later times keeps the list ascending, which eintragIn
                        // relies on.
                        if (l.empty() || l.back()->zeit < e->zeit - 1e-6) l.push_back(e);
                        verlauf->simLaeuft = false;
                    });
                });
            });
            // Without this a refused job would leave the flag set, and no further run would start
            // in this scene.
            if (!unterwegs) verlauf_->sperre.mit([&] { verlauf_->simLaeuft = false; });
        }
        return verlauf_->sperre.mit([&]() -> std::shared_ptr<VwfEintrag> {
            const auto& l = verlauf_->eintraege;
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if ((*it)->fertig) return *it;
            return l.empty() ? sim_->anfang() : l.front();
        });
    }
    // No own queue: the run goes into the frame's stream, ahead of its
    // drawing, and its header is read once the frame's work has completed.
    auto e = sim_->kodieren(s, t);
    verlauf_->sperre.mit([&] {
        auto& l = verlauf_->eintraege;
        // The entry is listed before its header is read. Searches go by fertig, so they pass over
        // it until then, while this frame draws it directly through the returned pointer.
        if (l.empty() || t - 1e-6 > l.back()->zeit) l.push_back(e);
    });
    std::weak_ptr<Verlauf> schwach = verlauf_;
    const std::int64_t g = generation();
    s.cb.beiAbschluss([schwach, e, g] {
        const auto verlauf = schwach.lock();
        if (!verlauf) return;
        verlauf->sperre.mit([&] {
            if (verlauf->generation == g) e->kopfLesen();
        });
    });
    return e;
}

// Turns one snapshot into a displacement field: the particles are scattered into three sums, the
// sums are blurred across and then down, and the second pass also forms the quotient. darstellen
// makes the picture from tF_. The time sets the ramps only; the particles come from e.
bool NativFluidVerwandlung::zeichnen(EffektSchritt& s, double t, const VwfEintrag& e) {
    if (!v || !sim_ || !tF_ || !tFZw_ || !fSX_ || !fSY_ || !fW_ || !e.puffer) return false;
    const VwfSimulation& sim = *sim_;
    const Bild B = bildRecord(art_, t, v->rahmen, v->b, v->h, v->bodenPx, sim.start);
    Puffer& bild = ring.naechster(sizeof(Bild));
    if (!bild || !bild.neuBeschreiben(&B, sizeof B)) return false;
    // 2: the accumulators cleared in order with the passes.
    fSX_.fuellen(0);
    fSY_.fuellen(0);
    fW_.fuellen(0);
    const int fb = tF_.breite(), fh = tF_.hoehe();
    if (sim.n > 0) VwGPU::rechnen(s, "vwf_streuen", {}, {&bild, &e.puffer, &sim.herkunft, &fSX_, &fSY_, &fW_}, sim.n, 1);
    // 3-5: the sums blurred with sigma 3 (displacement) and 1.4 (density), then their quotient.
    const Vier sigmen{3.0f, static_cast<float>(VwGPU::gaussRadius(3.0f)), 1.4f,
                      static_cast<float>(VwGPU::gaussRadius(1.4f))};
    // A thread writes several neighbours along the blur, so only that direction is divided: 242
    // columns take 31 threads per row here, while the next pass divides the height instead.
    VwGPU::rechnen(s, "vwf_feldQuer", {&tFZw_}, {&fSX_, &fSY_, &fW_}, (fb + kFeldJe - 1) / kFeldJe, fh, sigmen);
    VwGPU::rechnen(s, "vwf_feldRunter", {&tFZw_, &tF_}, {}, fb, (fh + kFeldJe - 1) / kFeldJe, sigmen);
    return darstellen(s, bild, e.puffer, tF_);
}

// Blurs the depth from tA_ across into tZw_ and then down into tA1_; the third constant, 0 or 1,
// tells the passes apart. With indirekt the group counts come from the extent buffer, at byte 32
// for the first pass and byte 64 for the second, so only the area round the liquid is worked on.
void NativFluidVerwandlung::tiefeGlaetten(EffektSchritt& s, const Puffer& kasten, bool indirekt) {
    const float r = static_cast<float>(VwGPU::gaussRadius(kFluidTiefeSigma));
    const Vier quer{kFluidTiefeSigma, r, 0.0f, 0.0f}, runter{kFluidTiefeSigma, r, 1.0f, 0.0f};
    if (indirekt) {
        VwGPU::rechnenIndirekt(s, "vwf_gaussTiefe", {&tA_, &tZw_}, {&kasten}, kasten, 8 * sizeof(std::int32_t), quer);
        VwGPU::rechnenIndirekt(s, "vwf_gaussTiefe", {&tZw_, &tA1_}, {&kasten}, kasten, 16 * sizeof(std::int32_t),
                               runter);
        return;
    }
    const int w = tA_.breite(), h = tA_.hoehe();
    VwGPU::rechnen(s, "vwf_gaussTiefe", {&tA_, &tZw_}, {&kasten}, (w + kFluidTiefeJe - 1) / kFluidTiefeJe, h, quer);
    VwGPU::rechnen(s, "vwf_gaussTiefe", {&tZw_, &tA1_}, {&kasten}, w, (h + kFluidTiefeJe - 1) / kFluidTiefeJe, runter);
}

// The surface step shared by the simulated arts and the shape-shifter. A field pass must have
// written tA_, tM_ and the extents into kastenPuffer_ in the same frame; vwf_kasten then turns
// those extents into group counts, allowing for the radius of the depth blur.
void NativFluidVerwandlung::oberflaecheRechnen(EffektSchritt& s, const std::string& kernel, const Textur& risse,
                                               const Puffer& bild, const Puffer& schnapp) {
    const int w = tA_.breite(), h = tA_.hoehe();
    // Without the group counts (a kernel missing) the passes run over the
    // whole picture: the buffer's initial bytes are no dispatch to issue.
    const bool kastenDa = VwGPU::rechnen(s, "vwf_kasten", {}, {&kastenPuffer_}, 1, 1,
                                         Vier{static_cast<float>(w), static_cast<float>(h),
                                              static_cast<float>(VwGPU::gaussRadius(kFluidTiefeSigma)), 0.0f});
    const Puffer& kasten = kastenDa ? kastenPuffer_ : ganzKasten_;
    // The surface reads only the depth of A1, and only round the liquid.
    tiefeGlaetten(s, kasten, kastenDa);
    const std::vector<const Textur*> t{&tA_, &tA1_, &tM_, &umgebungTex, &raumTex, &hgTex, &risse, &tC_, &tE_};
    if (kastenDa)
        VwGPU::rechnenIndirekt(s, kernel, t, {&bild, &schnapp, &rahmenPuffer_, &kasten}, kasten, 16);
    else
        VwGPU::rechnen(s, kernel, t, {&bild, &schnapp, &rahmenPuffer_, &kasten}, w, h);
}

// Composes the frame from a displacement field. The field pass writes the figure and its extents,
// which the surface step depends on; the shadows are made at quarter size, the surface follows,
// and the last pass joins everything with scene and background. All inputs are checked before the
// first pass, so false means that nothing of this was issued.
bool NativFluidVerwandlung::darstellen(EffektSchritt& s, const Puffer& bild, const Puffer& H, const Textur& felder) {
    for (const Textur* t : {&tA_, &tA1_, &tM_, &tAS_, &tC_, &tE_, &tZw_, &tKlein_, &tKleinZw_, &tS1_, &tGlKlein_,
                            &tGl_, &tGlZw_, &ergebnis, &maskeTex, &tiefeTex, &hgTex, &umgebungTex, &raumTex})
        if (!*t) return false;
    if (!rahmenPuffer_ || !kastenPuffer_ || !ganzKasten_ || !szeneTex || !*szeneTex) return false;
    const int w = tA_.breite(), h = tA_.hoehe();
    // 1: every entry starts at the value whose four bytes are 128, below every column.
    rahmenPuffer_.fuellen(0x80808080u);
    // Read as a signed 32-bit number the pattern is -2139062144, lower than any pixel position, so
    // an entry the field pass never reaches can be told from a real one.
    kastenPuffer_.fuellen(0x80808080u);
    // 2-9.
    VwGPU::rechnen(s, "vwf_feld", {&felder, &maskeTex, &tiefeTex, &tA_, &tM_},
                   {&bild, &H, &rahmenPuffer_, &kastenPuffer_}, w, h);
    VwGPU::rechnen(s, "vwf_flaecheAS", {&tA_, &tM_, &tKlein_}, {}, tKlein_.breite(), tKlein_.hoehe());
    const int kb = tKlein_.breite(), kh = tKlein_.hoehe();
    // The body's shadow (red, sigma 0.75) and the puddle's (green) in one texture.
    const Vier schatten{0.75f, static_cast<float>(VwGPU::gaussRadius(0.75f)), 0.0f, 0.0f};
    VwGPU::rechnen(s, "vwf_schattenQuer", {&tKlein_, &tKleinZw_}, {&bild, &H}, (kb + kFeldJe - 1) / kFeldJe, kh,
                   schatten);
    VwGPU::rechnen(s, "vwf_schattenRunter", {&tKleinZw_, &tS1_}, {&bild, &H}, kb, (kh + kFeldJe - 1) / kFeldJe,
                   schatten);
    // Only lava has a crack map. The other arts bind tA_ in its place, so that the slot holds a
    // valid texture.
    const Textur& risse = risseTex_ ? risseTex_ : tA_;
    // Outside the liquid the surface writes nothing: the picture weighs C by
    // an alpha of 0 there, and lava's glow, which is blurred, is (0, 0, 0, 1).
    if (art_ == Art::lava) nativFluidVerwandlungLeeren(tE_, 1.0f);
    oberflaecheRechnen(s, oberflaecheKernel(artWert(art_)), risse, bild, H);
    if (art_ == Art::lava) {
        VwGPU::vwFlaeche(s, px(), tE_, tGlKlein_);
        // The sigma comes from the full width but acts at quarter size: 1920 columns give 32,
        // which is about 128 pixels in the finished picture.
        VwGPU::vwGauss(s, px(), tGlKlein_, tGlZw_, tGl_, std::max(static_cast<float>(w) / 60.0f, 1.0f));
    }
    VwGPU::rechnen(s, art_ == Art::lava ? "vwf_bildLava" : "vwf_bild",
                   {&tA_, &tM_, &tC_, &tS1_, &tGl_, szeneTex.get(), &hgTex, &ergebnis}, {&bild, &H}, w, h);
    return true;
}

// Starts the puddle's history with the initial state and computes the melt ahead, either in chunks
// on the own queue or completely within this call.
void NativFluidVerwandlung::vorausStarten(EffektSchritt& s) {
    if (!sim_) return;
    auto anfang = sim_->anfang();
    verlauf_->sperre.mit([&] { verlauf_->eintraege = {anfang}; });
    if (sim_->schlange) {
        // Chunk by chunk on the own queue while the frames show the puddle.
        vorausK_ = 0;
        vorausWeiter(s);
        return;
    }
    // No own queue: the whole melt at once, in the frame's stream, then
    // read back (the render path waits for it this once).
    std::vector<std::shared_ptr<VwfEintrag>> stueck;
    stueck.reserve(kVorausSchritte);
    for (int k = 1; k <= kVorausSchritte; ++k) stueck.push_back(sim_->kodieren(s, k * kSchrittZeit));
    vorausK_ = kVorausSchritte;
    // Waiting for the results happens before the lock is taken, so nobody else is held up by it.
    for (auto& e : stueck) e->kopfLesen();
    verlauf_->sperre.mit([&] {
        for (auto& e : stueck) {
            verlauf_->eintraege.push_back(e);
            // The first snapshot without living particles is kept as the end; the later ones would
            // only repeat an empty scene.
            if (e->lebend == 0) break;
        }
        verlauf_->vorausFertig = true;
    });
}

// Sends the next chunk of the precomputation, at most one at a time; pfuetzeZeichnen calls it
// every frame until the loop begins. It ends after 480 steps, as soon as a chunk finishes with no
// living particle, or when the queue refuses a job.
void NativFluidVerwandlung::vorausWeiter(EffektSchritt& s) {
    if (!sim_) return;
    const auto stand = verlauf_->sperre.mit(
        [&] { return std::tuple{verlauf_->vorausFertig, verlauf_->generation, verlauf_->vorausLaeuft}; });
    const std::int64_t g = std::get<1>(stand);
    if (std::get<0>(stand) || std::get<2>(stand)) return;
    if (vorausK_ <= kVorausSchritte - 1 && sim_->schlange) {
        // One chunk of 30 steps (1 s of melt) at a time.
        const int von = vorausK_, bis = std::min(vorausK_ + 30, kVorausSchritte);
        // With 480 steps there are at most 16 chunks; the one that starts at step 450 is the last,
        // because 450 + 30 exceeds 479.
        const bool letzter = von + 30 > kVorausSchritte - 1;
        vorausK_ = bis;
        verlauf_->sperre.mit([&] { verlauf_->vorausLaeuft = true; });
        std::weak_ptr<Verlauf> schwach = verlauf_;
        const bool unterwegs = aufSchlange(s, [schwach, g, von, bis, letzter](EffektSchritt& k, VwfSimulation& sim) {
            std::vector<std::shared_ptr<VwfEintrag>> stueck;
            stueck.reserve(static_cast<std::size_t>(bis - von));
            // Steps count from 1, as time 0 is already in the list: the first chunk covers 1/30 s
            // to 1 s, the second begins at 31/30 s.
            for (int i = von + 1; i <= bis; ++i) stueck.push_back(sim.kodieren(k, i * kSchrittZeit));
            k.cb.beiAbschluss([schwach, g, stueck = std::move(stueck), letzter] {
                const auto verlauf = schwach.lock();
                if (!verlauf) return;
                verlauf->sperre.mit([&] {
                    if (verlauf->generation != g) return;
                    for (const auto& e : stueck) {
                        e->kopfLesen();
                        verlauf->eintraege.push_back(e);
                    }
                    if (letzter || stueck.empty() || stueck.back()->lebend == 0) verlauf->vorausFertig = true;
                    // Cleared in the same locked section that appends the chunk, so a frame never
                    // sees the flag down while results are still to come.
                    verlauf->vorausLaeuft = false;
                });
            });
        });
        // A queue that takes no job: complete with the snapshots there are.
        if (!unterwegs)
            verlauf_->sperre.mit([&] {
                verlauf_->vorausLaeuft = false;
                verlauf_->vorausFertig = true;
            });
        return;
    }
    // Everything encoded, or no own queue: complete with what there is.
    verlauf_->sperre.mit([&] { verlauf_->vorausFertig = true; });
}

// Shows the still puddle until the precomputed melt is complete, then cuts the history and plays
// it from its end backwards, so the person rises from the puddle.
bool NativFluidVerwandlung::pfuetzeZeichnen(EffektSchritt& s, double t) {
    if (!schleifenEnde_) {
        vorausWeiter(s);
        const bool geschnitten = verlauf_->sperre.mit([&] {
            if (!verlauf_->vorausFertig || verlauf_->vorausLaeuft || verlauf_->eintraege.empty()) return false;
            auto& l = verlauf_->eintraege;
            // Keeps everything up to and including the cut, so the last entry defines the end time
            // E used by the loop.
            l.resize(schnitt(l, sim_->n) + 1);
            schleifenEnde_ = l.back()->zeit;
            return true;
        });
        if (geschnitten) {
            // Makes the loop start at phase 0, where pfuetzenZeit returns E. The first loop frame
            // thus shows the end of the melt and follows on from the still puddle.
            versatz_ = t;
        } else {
            // The puddle, with the frozen scene fading into it within 0.6 s.
            if (!pfuetzenEintrag_ || !zeichnen(s, 16.0 + t, *pfuetzenEintrag_)) return false;
            // Half of the fade is reached at t = 0.3; from 0.6 s on the factor is 1.
            const float f = static_cast<float>(glaetten(t / 0.6));
            const float blende[4] = {f, 0.0f, 0.0f, 0.0f};
            Puffer& p = ring.naechster(sizeof blende);
            if (!p || !p.neuBeschreiben(blende, sizeof blende) || !szeneTex || !*szeneTex || !ergebnis || !tZw_) return false;
            // The blend reads ergebnis and so writes to tZw_, which the drawing no longer needs;
            // the next call copies it back.
            VwGPU::rechnen(s, "vwf_blende", {szeneTex.get(), &ergebnis, &tZw_}, {&p}, ergebnis.breite(), ergebnis.hoehe());
            VwGPU::vwFlaeche(s, px(), tZw_, ergebnis);
            return true;
        }
    }
    const double sZeit = pfuetzenZeit(t - versatz_, *schleifenEnde_);
    const auto e = verlauf_->sperre.mit([&] { return eintrag(sZeit); });
    return e && zeichnen(s, sZeit, *e);
}

// ---- The shape-shifter ----

NativFluidVerwandlung::FormParam NativFluidVerwandlung::formParam(int b, int h, float s, int n, long long festAnzahl,
                                                                 float sag) {
    FormParam P;
    P.groesse = {static_cast<float>(b), static_cast<float>(h)};
    P.s = s;
    // The mean number of points per cell of the half grid, which has a quarter as many cells as
    // the picture has pixels: 50,000 points on a figure of 100,000 pixels give 2. The lower bound
    // of 1 avoids a division by zero for an empty mask.
    P.erwartet = static_cast<float>(static_cast<double>(n) / std::max(0.25 * static_cast<double>(festAnzahl), 1.0));
    P.sag = sag;
    P.n = n;
    // Half the picture size, rounded down: 1281 gives 640. formMorph creates its grid textures and
    // sums with exactly these numbers.
    P.gw = std::max(static_cast<int>(std::trunc(0.5 * b)), 4);
    P.gh = std::max(static_cast<int>(std::trunc(0.5 * h)), 4);
    return P;
}

NativFluidVerwandlung::Bild NativFluidVerwandlung::formBild(double g, const VwCV::Kasten& rahmen, int b, int h,
                                                           int bodenPx) {
    // No simulation: no particles, unit cells, chrome.
    Bild B = bildZeit(g, rahmen, b, h, bodenPx, stoffVon(Art::formwandler));
    B.initial = 0.0f;
    B.sx = 1.0f;
    B.sy = 1.0f;
    B.art = 0;
    B.n = 0;
    B.gw2 = 1;
    B.gh2 = 1;
    return B;
}

namespace {

Puffer punktPuffer(const VwFormwandlerZustand::Punkte& l) {
    // A point is 16 bytes. An empty list still gets a buffer of that size, because formMorph
    // refuses to draw without both point buffers.
    Puffer p = Puffer::erzeugen(std::max<std::size_t>(16, 16 * l.size()));
    if (p && !l.empty()) p.schreiben(l.data(), 16 * l.size());
    return p;
}

}  // namespace

// Runs the phases of the shape-shifter: the figure turns to metal, a countdown shows the live
// picture, the captured pose is analysed while the metal figure stands still, and then the loop
// morphs between both poses. Each frame draws exactly one of these, and a change of phase is made
// only here and in formAufnehmen.
bool NativFluidVerwandlung::formwandlerZeichnen(EffektSchritt& s, double t) {
    // 1.
    if (!v || !form_) return false;
    VwFormwandlerZustand& z = *form_;
    // 2: the static form on the first frame of a scene.
    if (!z.p0) {
        const auto st = VwFormwandlerZustand::statisch(v->fest, v->b, v->h);
        z.p0 = punktPuffer(st.p0);
        z.p1 = punktPuffer(st.p1);
        z.n = static_cast<int>(st.p0.size());
        z.sag = 0.0f;
    }
    // 3.
    ausgabeText = nullptr;
    // 4.
    switch (z.phase) {
        case VwFormwandlerZustand::Phase::metall:
            // The metal is complete at 1.5 s and is held for another 0.3 s before the countdown.
            if (t < 1.8) return formMorph(s, std::min(1.5, t), z);
            z.phase = VwFormwandlerZustand::Phase::countdown;
            z.countdownAb = t;
            return formCountdown(s, t, z);
        case VwFormwandlerZustand::Phase::countdown:
            return formCountdown(s, t, z);
        case VwFormwandlerZustand::Phase::analyse: {
            // Taken out under the lock, so each result is used once. The outer optional is empty
            // while the analysis is still running; a result that is itself empty means that it
            // finished without finding a person.
            auto lieferung = z.post->sperre.mit([&] { return std::exchange(z.post->ergebnis, std::nullopt); });
            if (!lieferung) return formMorph(s, 1.5, z);
            if (!*lieferung) {
                // Nobody in the new pose: the next frame shows a new countdown.
                z.phase = VwFormwandlerZustand::Phase::countdown;
                z.countdownAb = t;
                return formMorph(s, 1.5, z);
            }
            zweitePoseLaden(z, **lieferung);
            z.phase = VwFormwandlerZustand::Phase::schleife;
            // Lets the loop begin at 1.5, the same value the waiting frames were drawn with.
            z.versatz = t - 1.5;
            break;
        }
        case VwFormwandlerZustand::Phase::schleife:
            break;
    }
    // 7: the loop.
    return formMorph(s, VwFormwandlerZustand::schleifenG(t - z.versatz), z);
}

// Replaces the static form by the second pose. If its picture cannot be uploaded, z.zweitSzene is
// not changed, and formMorph falls back to the first scene when there is none. The point count is
// taken from p0, so p1 must hold a partner for each of its points.
void NativFluidVerwandlung::zweitePoseLaden(VwFormwandlerZustand& z, const VwFormwandlerZustand::Ergebnis& e) {
    const VwVorbereitung& zw = e.vorbereitung;
    const int b = std::max(zw.b, 1), h = std::max(zw.h, 1);
    BGRABild bild(b, h);
    if (zw.szene.size() >= 3 * static_cast<std::size_t>(b) * static_cast<std::size_t>(h))
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const std::uint8_t* q = zw.szene.data() + 3 * (static_cast<std::size_t>(y) * b + x);
                std::uint8_t* p = bild.pixel(x, y);
                // The analysis delivers red, green, blue; the texture wants blue first and an
                // opaque alpha.
                p[0] = q[2];
                p[1] = q[1];
                p[2] = q[0];
                p[3] = 255;
            }
    auto szene = std::make_shared<Textur>(VwGPU::platz(Texturformat::bgra8, b, h));
    if (*szene && szene->hochladen(bild)) z.zweitSzene = std::move(szene);
    z.zweitMaske = VwGPU::feldTextur(zw.maske);
    z.zweitTiefe = VwGPU::feldTextur(zw.tiefe);
    z.p0 = punktPuffer(e.p0);
    z.p1 = punktPuffer(e.p1);
    z.n = static_cast<int>(e.p0.size());
    z.sag = e.sag;
}

bool NativFluidVerwandlung::formCountdown(EffektSchritt& s, double t, VwFormwandlerZustand& z) {
    const int b = std::max(v->b, 1), h = std::max(v->h, 1);
    if (!z.liveIntern || !*z.liveIntern || !z.liveIntern->passt(b, h))
        z.liveIntern = std::make_shared<Textur>(VwGPU::platz(Texturformat::bgra8, b, h));
    if (!*z.liveIntern) return false;
    const double rest = z.countdownAb - t + 3.0;
    // Copied in every countdown frame before the time is tested, so the capture below gets the
    // picture of this very frame.
    VwGPU::vwFlaeche(s, px(), s.eingang, *z.liveIntern);
    if (rest <= 0.0) {
        formAufnehmen(s, z);
        return formMorph(s, 1.5, z);
    }
    if (!ergebnis) return false;
    VwGPU::rechnen(s, "vwf_live255", {z.liveIntern.get(), &ergebnis}, {}, ergebnis.breite(), ergebnis.hoehe());
    // The caption, remade only for a new number or output width.
    const int zahl = static_cast<int>(std::ceil(rest));
    const int w = s.ziel.breite(), hz = s.ziel.hoehe();
    if (!(zahl == z.textZahl && z.text && z.text.breite() == w)) {
        // The old caption is dropped first. If the new one cannot be made, this frame goes without
        // and the next one tries again, because the test above also asks for a valid texture.
        z.text = Textur();
        z.textZahl = zahl;
        if (auto bild = VwFormwandlerZustand::beschriftung(w, hz, v->b, v->h, zahl)) {
            Textur neu = VwGPU::platz(Texturformat::bgra8, bild->breite, bild->hoehe);
            if (neu && neu.hochladen(*bild)) z.text = std::move(neu);
        }
    }
    if (z.text) ausgabeText = &z.text;
    return true;
}

// Freezes the live picture and sends it off for analysis without holding up the frame. Once the
// frame's GPU work is done the pixels are read back, a worker analyses them, and the result lands
// in the mailbox that formwandlerZeichnen empties.
void NativFluidVerwandlung::formAufnehmen(EffektSchritt& s, VwFormwandlerZustand& z) {
    z.phase = VwFormwandlerZustand::Phase::analyse;
    // Emptied before the new job starts, so an older result cannot be taken for this capture.
    z.post->sperre.mit([&] { z.post->ergebnis.reset(); });
    // Passed on through both jobs by copy, so it is held until the analysis has delivered its
    // result.
    auto platz = NativVerwandlungen::arbeit().eintreten();
    const VwDienste& d = dienste();
    // The job holds the mailbox and the first pose, never the state's GL objects.
    std::shared_ptr<const VwVorbereitung> erst = v;
    auto post = z.post;
    auto tex = z.liveIntern;
    const int b = v->b, h = v->h;
    s.cb.beiAbschluss([tex, platz, post, erst, b, h, arbeiter = d.analyse, portrait = d.portrait] {
        auto rgb = std::make_shared<const std::vector<std::uint8_t>>(VwGPU::rgbLesen(*tex));
        arbeiter->einreihen([platz, post, erst, b, h, rgb, portrait] {
            auto e = VwFormwandlerZustand::analysieren(*rgb, b, h, erst->fest, erst->rahmen, portrait);
            post->sperre.mit([&] { post->ergebnis = std::move(e); });
        });
    });
}

// Draws the morph at loop position g. Point pairs are scattered into five sums on a half-size grid
// and become displacement fields, from which the figure is rebuilt at full size, given its chrome
// and shadow, and mixed from both scenes. Until a second pose is loaded, the first one stands in
// for it.
bool NativFluidVerwandlung::formMorph(EffektSchritt& s, double g, VwFormwandlerZustand& z) {
    // 1: every input, else nothing is drawn.
    const Textur* szeneB = z.zweitSzene && *z.zweitSzene ? z.zweitSzene.get() : szeneTex.get();
    const Textur& maskeB = z.zweitMaske ? z.zweitMaske : maskeTex;
    const Textur& tiefeB = z.zweitTiefe ? z.zweitTiefe : tiefeTex;
    if (!v || !szeneTex || !szeneB || !*szeneB || !z.p0 || !z.p1 || !rahmenPuffer_ || !kastenPuffer_ || !ganzKasten_)
        return false;
    for (const Textur* t : std::initializer_list<const Textur*>{&ergebnis, szeneTex.get(), &hgTex, &maskeTex, &tiefeTex, &umgebungTex, &raumTex, &maskeB,
                            &tiefeB, &tA_, &tA1_, &tM_, &tAS_, &tC_, &tE_, &tZw_})
        if (!*t) return false;
    const int b = v->b, h = v->h;
    // 2: weights, grid, and the working resources once per scene.
    const auto k = VwFormwandlerZustand::gewichte(g);
    // A negative count means not counted yet. The mask does not change within a scene, so it is
    // summed only once.
    if (z.festAnzahl < 0) {
        long long summe = 0;
        for (std::uint8_t x : v->fest) summe += x;
        z.festAnzahl = summe;
    }
    const FormParam P = formParam(b, h, k[0], z.n, z.festAnzahl, z.sag);
    if (!z.t1) {
        for (Textur* t : {&z.t1, &z.t2, &z.b1, &z.w2, &z.w1, &z.zw}) *t = nativFluidVerwandlungFeldPlatz(P.gw, P.gh);
        z.s3 = vorrat.nehmen(Texturformat::rgba32f, b, h);
        z.s3zw = vorrat.nehmen(Texturformat::rgba32f, b, h);
        z.puffer.clear();
        const std::size_t bytes = 4 * static_cast<std::size_t>(P.gw) * static_cast<std::size_t>(P.gh);
        for (int i = 0; i < 5; ++i) z.puffer.push_back(Puffer::erzeugen(bytes));
        // Takes the place of the particle snapshot that the surface kernels expect as a buffer;
        // the shape-shifter has none.
        z.kopf = Puffer::erzeugen(16 * sizeof(float));
    }
    for (const Textur* t : {&z.t1, &z.t2, &z.b1, &z.w2, &z.w1, &z.zw, &z.s3, &z.s3zw})
        if (!*t) return false;
    for (const Puffer& p : z.puffer)
        if (!p) return false;
    if (z.puffer.size() != 5 || !z.kopf) return false;
    Puffer& param = ring.naechster(sizeof(FormParam));
    if (!param || !param.neuBeschreiben(&P, sizeof P)) return false;
    const Bild B = formBild(g, v->rahmen, b, h, v->bodenPx);
    Puffer& bild = ring.naechster(sizeof(Bild));
    if (!bild || !bild.neuBeschreiben(&B, sizeof B)) return false;
    Puffer& gewichte = ring.naechster(sizeof k);
    if (!gewichte || !gewichte.neuBeschreiben(k.data(), sizeof k)) return false;
    // 4: accumulators to zero, the extent below every column.
    for (Puffer& p : z.puffer) p.fuellen(0);
    rahmenPuffer_.fuellen(0x80808080u);
    kastenPuffer_.fuellen(0x80808080u);
    Puffer &AX = z.puffer[0], &AY = z.puffer[1], &BX = z.puffer[2], &BY = z.puffer[3], &W = z.puffer[4];
    // 5-8: scatter, sums to textures, blurs, quotient on the half grid.
    VwGPU::rechnen(s, "vwf_formStreuen", {}, {&param, &z.p0, &z.p1, &AX, &AY, &BX, &BY, &W}, std::max(z.n, 1), 1);
    VwGPU::rechnen(s, "vwf_formTex", {&z.t1, &z.t2}, {&param, &AX, &AY, &BX, &BY, &W}, P.gw, P.gh);
    // All three blurs share zw as scratch and must run in turn. t2 is blurred twice, with 2.0 and
    // with 1.0, each time from the original.
    VwGPU::vwGauss(s, px(), z.t1, z.zw, z.b1, 2.0f);
    VwGPU::vwGauss(s, px(), z.t2, z.zw, z.w2, 2.0f);
    VwGPU::vwGauss(s, px(), z.t2, z.zw, z.w1, 1.0f);
    // The result overwrites t1, whose sums are no longer needed because b1 holds them blurred.
    // Moving this ahead of the blurs would destroy their input.
    VwGPU::rechnen(s, "vwf_formQuot", {&z.b1, &z.w2, &z.t1}, {}, P.gw, P.gh);
    // 9-13: the figure at full size, its chrome, its shadow and the frame.
    const int wb = std::max(b, 1), hb = std::max(h, 1);
    VwGPU::rechnen(s, "vwf_formFeld", {&z.t1, &z.w2, &z.w1, &maskeTex, &maskeB, &tiefeTex, &tiefeB, &tA_, &tM_, &tAS_},
                   {&param, &rahmenPuffer_, &kastenPuffer_}, wb, hb);
    // Chrome (the record's art is 0), over the figure alone.
    oberflaecheRechnen(s, oberflaecheKernel(B.art), tA_, bild, z.kopf);
    VwGPU::vwGauss(s, px(), tAS_, z.s3zw, z.s3, 3.0f);
    VwGPU::rechnen(s, "vwf_formBild", {&tA_, &tM_, &tC_, &z.s3, szeneTex.get(), szeneB, &hgTex, &ergebnis}, {&gewichte},
                   wb, hb);
    return true;
}
