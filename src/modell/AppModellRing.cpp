// Ring images: the display choice, stale marks, and the background render
// of a track's ring picture, onsets and key.

#include "AppModell.h"
#include "Einstellungen.h"
#include "Ringbild.h"
#include "Schlaganalyse.h"
#include "Spurfarben.h"
#include "Tonart.h"

namespace {

constexpr int64_t kPixel = 640;
constexpr Ringbild::Farbe kStandardfarbe{0.55, 0.85, 1.0};

}  // namespace

std::vector<std::pair<std::string, std::string>> AppModell::darstellungsNamen() const {
    std::vector<std::pair<std::string, std::string>> namen;
    for (const char* name : {"wellenform", "farbwelle", "spektrum"}) {
        const auto it = darstellungen_.find(name);
        if (it != darstellungen_.end() && it->second) namen.emplace_back(name, it->second->titel());
    }
    return namen;
}

void AppModell::ringeVeralten() {
    for (SpurAnzeige& s : spuren_) {
        if (s.fassung == -1) continue;
        s.fassung = -1;
        spurAngekuendigt(s.id);
    }
}

void AppModell::ringBerechnen(int64_t spur, int64_t fassung) {
    pruefeSpur(spur);
    const auto it = darstellungen_.find(darstellung_);
    if (it == darstellungen_.end() || !it->second) return;
    std::shared_ptr<const Ringdarstellung> darstellung = it->second;
    const bool farbig = Einstellungen::farbigeTeller.lesen();
    std::string ringName = farbig ? darstellung_ + "-farbig" : darstellung_;
    Ringbild::Farbe farbe = kStandardfarbe;
    if (farbig) {
        const Studio::RGB& f = Studio::spurFarben[static_cast<size_t>(spur % 5)];
        farbe = {f.r, f.g, f.b};
    }
    // The loop as it plays at rate 1 (through its slice plan when it has
    // one), copied in pieces: the render never holds the engine lock.
    std::vector<float> werte = tonmaschine_->gespielteWerte(spur);
    const double rate = tonmaschine_->abtastrate();
    const int64_t segmente = segmente_;
    ringRechnung_.insert(spur);

    hintergrund_.starten([this, spur, fassung, darstellung = std::move(darstellung), werte = std::move(werte), rate,
                          segmente, farbe, ringName = std::move(ringName)]() mutable -> std::function<void()> {
        QImage bild;
        std::vector<Einsatz> einsaetze;
        Tonart::Schaetzung tonart;
        try {
            const Ringdaten daten = werte.empty() ? Ringdaten::leer : darstellung->berechne(werte, rate, segmente);
            if (std::optional<QImage> b = Ringbild::zeichne(daten, kPixel, farbe)) bild = std::move(*b);
            if (!werte.empty()) {
                einsaetze = Schlaganalyse::einsaetze(werte, rate, Schlaganalyse::Feinheit::standard);
                tonart = Tonart::schaetzen(werte, rate);
            }
        } catch (const std::exception&) {
            // Out of memory and the like: no picture this time; the mark
            // must still go, or the track would never be drawn again.
            bild = QImage();
            einsaetze.clear();
            tonart = {};
        }
        return [this, spur, fassung, bild = std::move(bild), einsaetze = std::move(einsaetze),
                tonart = std::move(tonart), ringName = std::move(ringName)]() mutable {
            SpurAnzeige& s = spuren_[static_cast<size_t>(spur)];
            s.chroma = std::move(tonart.chroma);
            s.tonart = std::move(tonart.name);
            s.ring = std::move(bild);
            s.fassung = fassung;
            spurEinsaetze_[spur] = SpurEinsaetze{fassung, std::move(einsaetze)};
            s.ringName = std::move(ringName);
            spurAngekuendigt(spur);
            ringRechnung_.erase(spur);
        };
    });
}
