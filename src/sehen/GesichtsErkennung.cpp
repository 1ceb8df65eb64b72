/*
 * Runs a face source over a working image, picks one face and turns its regions into named
 * features, from which `GesichtsPunkte::aus` builds the point set. `Auftrag` wraps that call for a
 * worker: the starter keeps a shared handle and polls it while the job fills in the result. A
 * source that throws a standard exception while finding faces yields no points; one that fails on
 * the regions still yields points from the box alone.
 */
#include "GesichtsErkennung.h"

#include <cmath>
#include <exception>

#include "Gesichtsfinder.h"

namespace GesichtsErkennung {

namespace {

// The list must not be empty, since the sum is divided by its size; `mittelpunkte` checks that
// before each call.
Punkt mittel(const std::vector<Punkt>& punkte) {
    Punkt s;
    for (const Punkt& p : punkte) s += p;
    return s / static_cast<float>(punkte.size());
}

}  // namespace

Arbeiter& arbeiter() {
    static Arbeitsfaden faden("gesichter.erkennung");
    return faden;
}

std::shared_ptr<GesichtsQuelle> standardQuelle() {
    static const std::shared_ptr<GesichtsQuelle> quelle = std::make_shared<Gesichtsfinder>();
    return quelle;
}

void vorladen(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& a) {
    // A null source queues nothing. The closure shares ownership, so the source lives until
    // loading is over.
    if (quelle) a.einreihen([quelle = std::move(quelle)] { quelle->laden(); });
}

void vorladen() {
    static std::once_flag einmal;
    // `standardQuelle()` is called inside the job, so the caller does not pay for constructing the
    // source.
    std::call_once(einmal, [] { arbeiter().einreihen([] { standardQuelle()->laden(); }); });
}

// The pointer leads into `funde` and is valid only while that list is unchanged.
const GesichtsFund* groesstes(const std::vector<GesichtsFund>& funde) {
    const GesichtsFund* g = nullptr;
    for (const GesichtsFund& f : funde)
        if (!g || f.rechteck.b * f.rechteck.h > g->rechteck.b * g->rechteck.h) g = &f;
    return g;
}

Merkmale mittelpunkte(const GesichtsRegionen& r) {
    Merkmale m;
    if (!r.linkesAuge.empty()) m["leftEye"] = mittel(r.linkesAuge);
    if (!r.rechtesAuge.empty()) m["rightEye"] = mittel(r.rechtesAuge);
    if (!r.nase.empty()) m["nose"] = mittel(r.nase);
    if (!r.aeussereLippen.empty()) m["outerLips"] = mittel(r.aeussereLippen);
    return m;
}

std::optional<std::vector<Punkt>> erkennen(const ArbeitsBild& bild, GesichtsQuelle& quelle) {
    std::vector<GesichtsFund> funde;
    try {
        funde = quelle.finden(bild);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const GesichtsFund* gewaehlt = groesstes(funde);
    if (!gewaehlt) return std::nullopt;
    // The sign of the yaw is ignored: -0.7 is rejected, 0.6 passes. A face without a yaw value is
    // accepted.
    if (gewaehlt->gier && std::abs(*gewaehlt->gier) > kHoechsteGier) return std::nullopt;

    GesichtsRegionen r;
    try {
        r = quelle.regionen(bild, *gewaehlt);
    } catch (const std::exception&) {
        // Without regions every feature takes its default position.
    }
    Merkmale merkmale = mittelpunkte(r);
    // Adds mouth corners and lip edges to the region centres; an empty lip outline adds nothing.
    for (const auto& [name, p] : GesichtsPunkte::lippen(r.aeussereLippen)) merkmale[name] = p;
    return GesichtsPunkte::aus(gewaehlt->rechteck, merkmale);
}

std::shared_ptr<Auftrag> Auftrag::starten(std::shared_ptr<const ArbeitsBild> bild, std::shared_ptr<GesichtsQuelle> quelle,
                                          Arbeiter& arbeiter) {
    // The private constructor rules out `make_shared`.
    std::shared_ptr<Auftrag> auftrag(new Auftrag());
    // The job keeps itself, its picture and its source alive until it has run.
    arbeiter.einreihen([auftrag, bild = std::move(bild), quelle = std::move(quelle)] {
        auftrag->ausfuehren(*bild, *quelle);
    });
    return auftrag;
}

void Auftrag::ausfuehren(const ArbeitsBild& bild, GesichtsQuelle& quelle) {
    {
        std::lock_guard<std::mutex> g(sperre_);
        // Giving up counts only before detection begins. A job cancelled here still reports
        // finished, with no points; one cancelled later runs on and stores its result.
        if (abgebrochen_) {
            fertig_ = true;
            return;
        }
    }
    std::optional<std::vector<Punkt>> punkte = erkennen(bild, quelle);
    // Result and flag change under one lock, so whoever sees `fertig()` true finds the final
    // result in place.
    std::lock_guard<std::mutex> g(sperre_);
    ergebnis_ = std::move(punkte);
    fertig_ = true;
}

bool Auftrag::fertig() const {
    std::lock_guard<std::mutex> g(sperre_);
    return fertig_;
}

std::optional<std::vector<Punkt>> Auftrag::ergebnis() const {
    std::lock_guard<std::mutex> g(sperre_);
    return ergebnis_;
}

void Auftrag::abbrechen() {
    std::lock_guard<std::mutex> g(sperre_);
    abgebrochen_ = true;
}

}  // namespace GesichtsErkennung
