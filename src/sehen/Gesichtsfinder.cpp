/*
 * Puts the detectors of the vision module behind one lock and creates them on first use. The
 * constructor only checks which model files exist and logs the missing ones; the answers go to the
 * module together with the settings. Each query passes through `ladenUnterSperre`, so calling
 * `laden` first is optional, and without the module a query returns an empty result.
 */
#include "Gesichtsfinder.h"

#include "Sehprotokoll.h"
#include "Sicht.h"

Gesichtsfinder::Gesichtsfinder() : Gesichtsfinder(Einstellungen{}) {}

Gesichtsfinder::Gesichtsfinder(Einstellungen e) : einstellungen_(std::move(e)) {
    std::error_code f;
    // The overload with an error code returns false for an unreadable path instead of throwing.
    // The answer is kept, so a file that appears later is not noticed.
    kaskadeDa_ = einstellungen_.kaskadeNutzen && std::filesystem::is_regular_file(einstellungen_.kaskade, f);
    modellDa_ = std::filesystem::is_regular_file(einstellungen_.merkmalModell, f);
    if (einstellungen_.kaskadeNutzen && !kaskadeDa_)
        Sehprotokoll::schreibe("Gesichtserkennung: Kaskade fehlt (" + einstellungen_.kaskade.string() +
                               "), Gesichter sucht nur der HOG-Detektor");
    if (!modellDa_)
        Sehprotokoll::schreibe("Gesichtsmerkmale: Modell fehlt (" + einstellungen_.merkmalModell.string() +
                               "), Augen, Nase und Mund werden aus dem Gesichtsrahmen geschätzt");
}

// Defined here because the header only declares `Sicht::Gesichter`, and destroying the
// `unique_ptr` needs the complete type.
Gesichtsfinder::~Gesichtsfinder() = default;

void Gesichtsfinder::laden() {
    std::lock_guard<std::mutex> g(sperre_);
    ladenUnterSperre();
}

// The caller must hold `sperre_`; the mutex is not recursive, so the queries cannot call `laden`
// instead.
void Gesichtsfinder::ladenUnterSperre() {
    if (geladen_) return;
    // Set before the attempt, so a missing module is not asked for again by later calls.
    geladen_ = true;
    Sicht::Modul* m = Sicht::modul();
    if (!m) return;
    Sicht::Modul::GesichterWahl wahl;
    wahl.kaskade = einstellungen_.kaskade.string();
    wahl.merkmalModell = einstellungen_.merkmalModell.string();
    wahl.kaskadeDa = kaskadeDa_;
    wahl.modellDa = modellDa_;
    wahl.hogNutzen = einstellungen_.hogNutzen;
    wahl.faeden = einstellungen_.faeden;
    kern_ = m->gesichter(wahl);
    kern_->laden();
}

std::vector<GesichtsFund> Gesichtsfinder::finden(const ArbeitsBild& bild) {
    std::lock_guard<std::mutex> g(sperre_);
    ladenUnterSperre();
    return kern_ ? kern_->finden(bild) : std::vector<GesichtsFund>{};
}

std::vector<GesichtsFund> Gesichtsfinder::findenMit(Detektor detektor, const ArbeitsBild& bild) {
    std::lock_guard<std::mutex> g(sperre_);
    ladenUnterSperre();
    return kern_ ? kern_->findenMit(detektor == Detektor::kaskade, bild) : std::vector<GesichtsFund>{};
}

GesichtsRegionen Gesichtsfinder::regionen(const ArbeitsBild& bild, const GesichtsFund& fund) {
    std::lock_guard<std::mutex> g(sperre_);
    ladenUnterSperre();
    return kern_ ? kern_->regionen(bild, fund) : GesichtsRegionen{};
}
