/*
 * Runs one effect over a CPU picture and times the phases. anwenden fills eingang_, has nativ_
 * render into ziel_ and reads that back; both buffers are kept between calls and replaced when the
 * picture's size changes. Two tables derived from effekttabelle decide which effects liste shows
 * and under which title, and anwenden refuses the same hidden names. The methods that issue GL
 * work call gpu_->aktivieren() first.
 */
#include "Videoeffekte.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Effekttabelle.h"

const std::set<std::string>& Videoeffekte::weggelassen() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::set<std::string> namen = [] {
        std::set<std::string> s;
        for (const auto& e : effekttabelle())
            if (e.verborgen) s.emplace(e.name);
        return s;
    }();
    return namen;
}

const std::map<std::string, std::string>& Videoeffekte::umbenannt() {
    static const std::map<std::string, std::string> titel = [] {
        std::map<std::string, std::string> m;
        // Holds only visible effects whose title differs from the name; for the others liste falls
        // back to the name itself.
        for (const auto& e : effekttabelle())
            if (!e.verborgen && e.titel != e.name) m.emplace(e.name, e.titel);
        return m;
    }();
    return titel;
}

std::vector<Videoeffekte::Gruppe> Videoeffekte::gruppieren(const std::vector<Eintrag>& liste) {
    std::vector<Gruppe> gruppen;
    for (const Eintrag& e : liste) {
        // A linear search instead of a map keeps the order of first appearance. Entries of one
        // category need not be neighbours: A, B, A gives group A with two entries, then B.
        auto it = std::find_if(gruppen.begin(), gruppen.end(), [&](const Gruppe& g) { return g.kategorie == e.kategorie; });
        if (it == gruppen.end()) it = gruppen.insert(gruppen.end(), Gruppe{e.kategorie, {}});
        it->eintraege.push_back(e);
    }
    return gruppen;
}

// Members are built in the order of their declaration, so gpu_ must stay declared before nativ_,
// which receives *gpu_ here.
Videoeffekte::Videoeffekte(const Effektliste& fabriken)
    : gpu_(std::make_unique<GPU>()), nativ_(std::make_unique<NativeBildeffekte>(*gpu_, fabriken)) {}

Videoeffekte::~Videoeffekte() {
    // GL objects go before the context they live in, and in it.
    gpu_->aktivieren();
    ziel_ = Textur();
    nativ_.reset();
}

bool Videoeffekte::vorbereiten(const std::atomic<bool>* abbruch) {
    gpu_->aktivieren();
    if (!nativ_->uebersetzen(abbruch)) return false;
    (void)nativ_->pipeline("effektKopie");
    return true;
}

std::vector<Videoeffekte::Eintrag> Videoeffekte::liste() const {
    std::vector<Eintrag> l;
    const auto& titel = umbenannt();
    for (const std::string& name : nativ_->namen()) {
        if (weggelassen().count(name)) continue;
        const auto t = titel.find(name);
        l.push_back({name, t == titel.end() ? name : t->second, nativ_->kategorie(name)});
    }
    return l;
}

bool Videoeffekte::puffer(int breite, int hoehe) {
    // Only the size is compared, so a reused buffer still holds the previous picture until
    // anwenden writes to it.
    if (eingang_ && eingang_->breite == breite && eingang_->hoehe == hoehe) return true;
    eingang_ = neuerBGRAPuffer(breite, hoehe);
    return eingang_ != nullptr;
}

std::optional<BGRABild> Videoeffekte::anwenden(const BGRABild& bild, const std::string& effekt, float staerke,
                                               double zeit, Vier ton, TonDetails details) {
    using Uhr = std::chrono::steady_clock;
    // Names and sizes are checked before the context is touched, so a refused call leaves buffers
    // and messung_ as they were.
    if (!nativ_->hat(effekt) || weggelassen().count(effekt)) return std::nullopt;
    const int w = bild.breite;
    const int h = bild.hoehe;
    if (w <= 0 || h <= 0 || bild.daten.size() < static_cast<size_t>(w) * h * 4u) return std::nullopt;
    if (!puffer(w, h)) return std::nullopt;
    gpu_->aktivieren();
    ueberlagern(*eingang_, bild);
    nativ_->eingangsPufferSetzen(eingang_);
    nativ_->tonDetailsSetzen(std::move(details));
    if (!ziel_.passt(w, h)) ziel_ = gpu_->zielTextur(w, h, true);
    if (!ziel_) return std::nullopt;
    // NaN is caught first because std::min and std::max would hand it through in this argument
    // order. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
    const float mischung = std::isnan(staerke) ? 1.0f : std::max(std::min(staerke, 1.0f), 0.0f);

    const auto start = Uhr::now();
    const GPU::Vordergrund vorn(*gpu_);
    Befehlspuffer cb;
    if (!nativ_->rendern(cb, ziel_, {effekt}, zeit, ton, mischung, {})) return std::nullopt;
    cb.abschliessen();
    const auto gerechnet = Uhr::now();

    BGRABild aus = ziel_.auslesen();
    // auslesen reports failure as an empty picture, which this comparison catches.
    if (aus.breite != w || aus.hoehe != h) return std::nullopt;
    // The result is opaque whatever a kernel left in alpha.
    for (size_t i = 3; i < aus.daten.size(); i += 4) aus.daten[i] = 255;
    // The span from start to gerechnet contains the upload, so it is taken out: 12 ms with 3 ms of
    // upload gives 9 ms for rechnen. The read-back time includes the alpha loop above.
    const double hoch = nativ_->letzteHochladeDauer();
    messung_.hochladen = hoch;
    messung_.rechnen = std::chrono::duration<double>(gerechnet - start).count() - hoch;
    messung_.auslesen = std::chrono::duration<double>(Uhr::now() - gerechnet).count();
    return aus;
}
