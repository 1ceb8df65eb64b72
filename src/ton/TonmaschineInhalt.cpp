// Loop content: copies and edits in pieces of `stueck` samples, one locked
// region per piece, with the heavy work on copies outside the lock.
// Main thread.

#include <algorithm>
#include <chrono>

#include "Normalisierung.h"
#include "Tonmaschine.h"
#include "Zahlen.h"

namespace {

// A copy that keeps changing underneath (an overdub writes every input
// block) is taken at most this often; the last try is returned as it is.
constexpr int kVersuche = 3;

}  // namespace

bool Tonmaschine::kopieren(int64_t i, Quelle quelle, Inhalt& k) {
    pruefe(i);
    const auto ansicht = [&]() -> std::optional<std::span<const float>> {
        const Schleifenspur& s = spur(i);
        return quelle == Quelle::werte ? std::optional(s.inhalt()) : s.sicherungAnsicht();
    };
    const auto f = static_cast<size_t>(i);
    for (int versuch = 1;; ++versuch) {
        size_t n = 0;
        k.stetig = true;
        {
            std::lock_guard g(schloss_);
            const auto q = ansicht();
            if (!q) return false;
            n = q->size();
            k.fassung = fassungen_[f];
        }
        // Sized (and its pages touched) outside the lock, so the pieces
        // copy without allocating or faulting inside it.
        k.werte.resize(n);
        for (size_t ab = 0; ab < n; ab += static_cast<size_t>(stueck)) {
            const size_t bis = std::min(n, ab + static_cast<size_t>(stueck));
            std::lock_guard g(schloss_);
            const auto q = ansicht();
            const size_t da = q ? std::min(q->size(), bis) : 0;
            if (fassungen_[f] != k.fassung || !q || q->size() != n) k.stetig = false;
            // A loop that got shorter meanwhile leaves silence.
            if (da > ab) std::copy(q->begin() + static_cast<std::ptrdiff_t>(ab), q->begin() + static_cast<std::ptrdiff_t>(da),
                                   k.werte.begin() + static_cast<std::ptrdiff_t>(ab));
            if (da < bis) std::fill(k.werte.begin() + static_cast<std::ptrdiff_t>(std::max(da, ab)),
                                    k.werte.begin() + static_cast<std::ptrdiff_t>(bis), 0.0f);
        }
        if (k.stetig || versuch == kVersuche) return true;
    }
}

std::optional<Tonmaschine::Inhalt> Tonmaschine::kopieren(int64_t i, Quelle quelle) {
    Inhalt k;
    if (!kopieren(i, quelle, k)) return std::nullopt;
    return k;
}

void Tonmaschine::schreiben(int64_t i, std::span<const float> werte, bool ueberschreiben) {
    for (size_t ab = 0; ab < werte.size(); ab += static_cast<size_t>(stueck)) {
        const auto teil = werte.subspan(ab, std::min(werte.size() - ab, static_cast<size_t>(stueck)));
        std::lock_guard g(schloss_);
        if (ueberschreiben) spur(i).teilUeberschreiben(teil, static_cast<int64_t>(ab));
        else spur(i).teilSchreiben(teil, static_cast<int64_t>(ab));
    }
}

Tonmaschine::Inhalt Tonmaschine::abtastwerte(int64_t i) { return *kopieren(i, Quelle::werte); }

void Tonmaschine::abtastwerte(int64_t i, Inhalt& ziel) { kopieren(i, Quelle::werte, ziel); }

std::optional<Tonmaschine::Inhalt> Tonmaschine::sicherung(int64_t i) { return kopieren(i, Quelle::sicherung); }

void Tonmaschine::laden(int64_t i, std::span<const float> werte, bool pausiert) {
    pruefe(i);
    {
        std::optional<std::vector<float>> alt;  // freed after the lock
        std::lock_guard g(schloss_);
        alt = spur(i).sicherungNehmen();
        spur(i).loeschen();
    }
    schreiben(i, werte, false);
    std::lock_guard g(schloss_);
    Schleifenspur& s = spur(i);
    s.teilAbschliessen(static_cast<int64_t>(werte.size()));
    s.aufnahmeTempoSetzen(verbund_->referenzTempo() ? verbund_->referenzTempo() : verbund_->tempo());
    // The loop's own length: a list longer than the track was cut.
    if (s.laenge() > 0 && verbund_->hauptLaenge() == 0) verbund_->hauptSetzen(s.laenge());
    s.antrieb().sollRateSetzen(verbund_->rate(s));
    s.antrieb().starten();
    if (pausiert) s.pause();
    fassungen_[static_cast<size_t>(i)] += 1;
}

void Tonmaschine::inhaltNeu(int64_t i, std::span<const float> werte, bool frei) {
    pruefe(i);
    Spurzustand alt;
    std::optional<double> altesTempo;
    {
        std::lock_guard g(schloss_);
        alt = spur(i).zustand();
        altesTempo = spur(i).aufnahmeTempo();
    }
    laden(i, werte, false);
    std::lock_guard g(schloss_);
    Schleifenspur& s = spur(i);
    if (altesTempo) s.aufnahmeTempoSetzen(altesTempo);
    if (frei) verbund_->hauptSetzen(s.laenge());
    s.antrieb().sollRateSetzen(verbund_->rate(s));
    if (alt == Spurzustand::pause) s.pause();
    else phaseAngleichen(i);
}

void Tonmaschine::tauschen(int64_t i, std::span<const float> werte, double tempo, bool haupt) {
    pruefe(i);
    std::optional<std::vector<float>> alt;  // freed after the lock
    std::lock_guard g(schloss_);
    Schleifenspur& s = spur(i);
    alt = s.sicherungNehmen();
    s.loeschen();
    // Clearing, then writing the whole loop and finishing it: in one plain
    // copy, since this region holds the lock for the whole loop.
    s.setzeInhalt(werte);
    if (haupt || !verbund_->hatHaupt()) verbund_->hauptSetzen(s.laenge());
    s.aufnahmeTempoSetzen(tempo);
    aufSollRate(s);
    phaseAngleichen(i);
    fassungen_[static_cast<size_t>(i)] += 1;
}

void Tonmaschine::overdub(int64_t i, bool an) {
    pruefe(i);
    if (!an) {
        std::lock_guard g(schloss_);
        spur(i).overdubSetzen(false);
        fassungen_[static_cast<size_t>(i)] += 1;
        return;
    }
    Inhalt kopie = abtastwerte(i);
    std::optional<std::vector<float>> alt;  // freed after the lock
    std::lock_guard g(schloss_);
    Schleifenspur& s = spur(i);
    alt = s.sicherungNehmen();
    s.sicherungSetzen(std::move(kopie.werte));
    s.overdubSetzen(s.zustand() == Spurzustand::wiedergabe);
}

bool Tonmaschine::rueckgaengig(int64_t i) {
    pruefe(i);
    int64_t n = 0;
    {
        std::lock_guard g(schloss_);
        if (!spur(i).hatSicherung()) return false;
        n = spur(i).laenge();
    }
    for (int64_t ab = 0; ab < n; ab += stueck) {
        std::lock_guard g(schloss_);
        if (!spur(i).rueckgaengigTeil(ab, ab + stueck)) return false;
    }
    std::optional<std::vector<float>> alt;  // freed after the lock
    std::lock_guard g(schloss_);
    alt = spur(i).sicherungNehmen();
    spur(i).rueckgaengigAbschliessen();
    fassungen_[static_cast<size_t>(i)] += 1;
    return true;
}

void Tonmaschine::ausrichten(int64_t i, int64_t um) {
    Inhalt& k = arbeit_;
    abtastwerte(i, k);
    if (k.werte.empty()) return;
    // Rotated in place: a second loop-sized buffer costs more than the rotation.
    const auto n = static_cast<int64_t>(k.werte.size());
    std::rotate(k.werte.begin(), k.werte.begin() + static_cast<std::ptrdiff_t>(Zahl::modulo(um, n)), k.werte.end());
    schreiben(i, k.werte, true);
    std::lock_guard g(schloss_);
    fassungen_[static_cast<size_t>(i)] += 1;
}

std::optional<Tonmaschine::Normalisiert> Tonmaschine::normalisieren(int64_t i) {
    Inhalt& k = arbeit_;
    abtastwerte(i, k);
    const std::optional<float> faktor =
        Normalisierung::faktor(Normalisierung::spitze(k.werte), Normalisierung::ziel);
    if (!faktor) return std::nullopt;
    if (std::abs(*faktor - 1.0f) <= 0.001f) return Normalisiert{*faktor, false};
    for (int64_t ab = 0; ab < static_cast<int64_t>(k.werte.size()); ab += stueck) {
        std::lock_guard g(schloss_);
        spur(i).skalieren(ab, ab + stueck, *faktor);
    }
    std::lock_guard g(schloss_);
    fassungen_[static_cast<size_t>(i)] += 1;
    return Normalisiert{*faktor, true};
}

Tonmaschine::Drehung Tonmaschine::drehungSetzen(int64_t i, std::span<const float> werte,
                                                std::optional<std::vector<float>> sicherung, double um,
                                                const std::optional<Schnittplan>& neuerPlan,
                                                std::optional<int64_t> fassung) {
    pruefe(i);
    std::optional<std::vector<float>> alt;  // freed after the lock
    std::lock_guard g(schloss_);
    const auto t0 = std::chrono::steady_clock::now();
    Schleifenspur& s = spur(i);
    Drehung d;
    const bool aktuell = !fassung || *fassung == fassungen_[static_cast<size_t>(i)];
    if (aktuell && s.laenge() > 0 && static_cast<int64_t>(werte.size()) == s.laenge()) {
        d.gesetzt = true;
        d.nahtlos = s.zustand() == Spurzustand::wiedergabe && verbund_->taktgeber(i) == nullptr;
        // The old undo copy leaves now and dies after the lock; an empty
        // stand-in tells the track that there is one to replace.
        alt = s.sicherungNehmen();
        if (alt) s.sicherungSetzen(std::vector<float>{});
        s.gedrehtSetzen(werte, std::move(sicherung), d.nahtlos ? std::optional<double>(um) : std::nullopt);
        if (s.schnittplan() != nullptr || neuerPlan) s.schnittplanSetzen(neuerPlan);
        if (d.nahtlos) metronomAnlegen();
        fassungen_[static_cast<size_t>(i)] += 1;
    }
    d.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return d;
}
