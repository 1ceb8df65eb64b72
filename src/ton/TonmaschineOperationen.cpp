// Host operations on tracks, the mixer and the group switches: each one
// locked region on the main thread.

#include <algorithm>
#include <cmath>

#include "Tonmaschine.h"
#include "Zahlen.h"

// --- Pieces used under the lock

bool Tonmaschine::metronomAnlegen() {
    Schleifenspur* takt = verbund_->taktgeber();
    if (takt == nullptr) return false;
    metronom_->phaseSetzen(Metronom::phase(zaehler_.load(std::memory_order_relaxed), takt->stellung(), takt->laenge(),
                                           verbund_->rate(*takt)));
    return true;
}

void Tonmaschine::effekteTempo(std::optional<double> bpm) {
    for (auto& jeSpur : effekte_)
        for (auto& e : jeSpur) e->tempoSetzen(bpm);
}

void Tonmaschine::phaseAngleichen(int64_t i) {
    Schleifenspur& s = spur(i);
    const Schleifenspur* takt = verbund_->taktgeber(i);
    if (takt == nullptr) return;
    double p = takt->stellung();
    const std::optional<double> taktTempo = takt->aufnahmeTempo();
    const std::optional<double> eigenes = s.aufnahmeTempo();
    if (taktTempo && eigenes && *taktTempo > 0.0 && *eigenes > 0.0) p = p * *taktTempo / *eigenes;
    if (s.laenge() > 0) s.stellungSetzen(Zahl::modulo(p, static_cast<double>(s.laenge())));
}

void Tonmaschine::aufSollRate(Schleifenspur& s) {
    const double r = verbund_->rate(s);
    s.antrieb().sollRateSetzen(r);
    s.antrieb().istSetzen(r);
}

// --- Tracks

Spurzustand Tonmaschine::klick(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> Spurzustand {
        Schleifenspur& s = spur(i);
        const Spurzustand alt = s.zustand();
        const Spurzustand neu = verbund_->klick(i);
        if (alt == Spurzustand::pause && neu == Spurzustand::wiedergabe && verbund_->taktgeber(i) == nullptr &&
            verbund_->tempo() && s.laenge() > 0) {
            // Resumes where the engine clock says the loop would be.
            const double r = verbund_->rate(s);
            const double p = r > 0.0 ? Zahl::modulo(r * static_cast<double>(zaehler() - metronom_->phase()),
                                                    static_cast<double>(s.laenge()))
                                     : 0.0;
            s.stellungSetzen(p);
        }
        if (alt == Spurzustand::aufnahme && neu == Spurzustand::wiedergabe) fassungen_[static_cast<size_t>(i)] += 1;
        return neu;
    });
}

void Tonmaschine::loeschen(int64_t i) {
    pruefe(i);
    // Clean storage for the emptied track, ready before the lock. Only this
    // track becomes empty here: when the group clears all, the others were
    // empty already.
    Nullpuffer sauber = vorratNehmen();
    {
        std::optional<std::vector<float>> alt;  // freed after the lock
        imSchloss([&] {
            nahtVerwerfen(i);
            alt = spur(i).sicherungNehmen();
            verbund_->loeschen(i);
            for (auto& e : effekte_[static_cast<size_t>(i)]) e->zuruecksetzen();
            saeubern(spur(i), sauber);
            fassungen_[static_cast<size_t>(i)] += 1;
        });
    }
    vorratZurueck(std::move(sauber));  // the old loop's storage, cleared after the lock
}

Schleifenspur::Kunststueck Tonmaschine::bremsenTaste(int64_t i, double sekunden, bool imTakt) {
    pruefe(i);
    return imSchloss([&]() -> Schleifenspur::Kunststueck {
        Schleifenspur& s = spur(i);
        // A trick length becomes a sample count: an infinite one must not get there.
        if (!std::isfinite(sekunden)) return s.kunststueck();
        using Art = Schleifenspur::Kunststueck::Art;
        switch (s.kunststueck().art) {
            case Art::keins: s.bremsen(sekunden); break;
            case Art::bremsen:
            case Art::steht: s.anwerfen(imTakt); break;
            case Art::backspin:
            case Art::wartetEins: break;
        }
        return s.kunststueck();
    });
}

void Tonmaschine::backspin(int64_t i, double sekunden) {
    pruefe(i);
    if (!std::isfinite(sekunden)) return;
    imSchloss([&] {
        spur(i).backspin(sekunden);
    });
}

void Tonmaschine::scratch(int64_t i, double rate) {
    pruefe(i);
    imSchloss([&] {
        spur(i).scratch(rate);
    });
}

void Tonmaschine::scratchEnde(int64_t i) {
    pruefe(i);
    imSchloss([&] {
        spur(i).scratchEnde();
    });
}

void Tonmaschine::plattenFaktor(int64_t i, double faktor, bool imTakt) {
    pruefe(i);
    imSchloss([&] {
        const double alt = spur(i).plattenFaktor();
        verbund_->plattenFaktorSetzen(i, faktor);
        if (i < kTellerSpuren)
            taktAufEins_[static_cast<size_t>(i)] = imTakt && faktor == 1.0 && alt != 1.0 && verbund_->tempo().has_value();
    });
}

void Tonmaschine::tempoFaktorSetzen(int64_t i, double faktor) {
    pruefe(i);
    imSchloss([&] {
        verbund_->tempoFaktorSetzen(i, faktor);
    });
}

void Tonmaschine::filter(int64_t i, double wert) {
    pruefe(i);
    imSchloss([&] {
        filter_[static_cast<size_t>(i)].wertSetzen(wert);  // held to -1 ... 1, a non-number counts as 0
    });
}

void Tonmaschine::lautstaerkeSetzen(int64_t i, float wert) {
    pruefe(i);
    if (!std::isfinite(wert)) return;
    imSchloss([&] {
        spur(i).lautstaerkeSetzen(wert);
    });
}

void Tonmaschine::effektAnteilSetzen(int64_t i, float wert) {
    pruefe(i);
    if (!std::isfinite(wert)) return;
    imSchloss([&] {
        spur(i).effektAnteilSetzen(wert);
    });
}

void Tonmaschine::effektArtSetzen(int64_t i, EffektArt art) {
    pruefe(i);
    imSchloss([&] {
        spur(i).effektArtSetzen(art);
    });
}

void Tonmaschine::schnittplanSetzen(int64_t i, const std::optional<Schnittplan>& plan) {
    pruefe(i);
    imSchloss([&] {
        spur(i).schnittplanSetzen(plan);  // copied into the reader's reserved storage
        fassungen_[static_cast<size_t>(i)] += 1;
    });
}

void Tonmaschine::aufnahmeSimulieren(int64_t i, std::span<const float> werte) {
    pruefe(i);
    const auto f = static_cast<size_t>(i);
    int64_t ueberspringen = 0;
    const bool erledigt = imSchloss([&] {
        verbund_->klick(i);
        if (spur(i).zustand() != Spurzustand::aufnahme || spur(i).stellung() != 0.0) {
            // The track waits for the beat, plays, pauses or went on with a
            // recording too short to end: `aufnehmen` writes nothing there
            // or only appends to that recording.
            spur(i).aufnehmen(werte);
            verbund_->klick(i);
            fassungen_[f] += 1;
            return true;
        }
        // The input leaves the track alone until the samples are in.
        simuliert_[f] = 1;
        ueberspringen = spur(i).zuUeberspringen();
        return false;
    });
    if (erledigt) return;
    // Laid out outside the lock as `aufnehmen` would write them: the latency
    // skip first, then as many as the track holds.
    Nullpuffer neu = vorratNehmen();
    const auto n = static_cast<int64_t>(werte.size());
    const int64_t k = std::min(ueberspringen, n);
    const int64_t w = std::min(n - k, static_cast<int64_t>(neu.size()));
    std::copy_n(werte.begin() + k, w, neu.begin());
    neu.beschrieben(static_cast<size_t>(w));
    imSchloss([&] {
        simuliert_[f] = 0;
        if (!spur(i).aufnahmeEinsetzen(neu, n, ueberspringen)) Zahl::abbruch("Tonmaschine: simulierte Aufnahme passt nicht");
        verbund_->klick(i);
        fassungen_[f] += 1;
    });
    vorratZurueck(std::move(neu));  // the storage the track recorded into before
}

// --- Mixer and group switches

void Tonmaschine::crossfader(double stellung, Crossfader::Kurve kurve) {
    // A non-number acts like the left end, as the curve itself treats it.
    const double st = std::isnan(stellung) ? -1.0 : std::clamp(stellung, -1.0, 1.0);
    const Crossfader::Seiten seiten = Crossfader::verstaerkung(st, kurve);
    imSchloss([&] {
        crossfaderStellung_ = st;
        crossfaderKurve_ = kurve;
        seitenZiel_ = {seiten.links, seiten.rechts};
    });
}

void Tonmaschine::hauptlautstaerkeSetzen(float wert) {
    if (!std::isfinite(wert)) return;
    imSchloss([&] {
        hauptlautstaerke_ = wert;
    });
}

void Tonmaschine::quantisierenSetzen(bool an) {
    imSchloss([&] {
        verbund_->quantisierenSetzen(an);
    });
}

void Tonmaschine::tempoNurVorgabeSetzen(bool an) {
    imSchloss([&] {
        verbund_->tempoNurVorgabeSetzen(an);
    });
}

void Tonmaschine::zeitdehnenSetzen(bool an) {
    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) spur(i).zeitdehnenSetzen(an);
    });
}

void Tonmaschine::slipSetzen(bool an) {
    imSchloss([&] {
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) spur(i).slipSetzen(an);
    });
}

// --- Small reads

double Tonmaschine::stellung(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> double {
        return spur(i).stellung();
    });
}

float Tonmaschine::lautstaerke(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> float {
        return spur(i).lautstaerke();
    });
}

std::optional<double> Tonmaschine::aufnahmeTempo(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> std::optional<double> {
        return spur(i).aufnahmeTempo();
    });
}

std::optional<int64_t> Tonmaschine::schnittplanAnzahl(int64_t i) {
    pruefe(i);
    return imSchloss([&]() -> std::optional<int64_t> {
        if (spur(i).schnittplan() == nullptr) return std::nullopt;
        return spur(i).leser().planAnzahl();
    });
}

std::optional<Schnittplan> Tonmaschine::schnittplan(int64_t i) { return planKopieren(i); }

std::optional<double> Tonmaschine::tempo() {
    return imSchloss([&]() -> std::optional<double> {
        return verbund_->tempo();
    });
}

std::optional<double> Tonmaschine::referenzTempo() {
    return imSchloss([&]() -> std::optional<double> {
        return verbund_->referenzTempo();
    });
}

int64_t Tonmaschine::hauptLaenge() {
    return imSchloss([&]() -> int64_t {
        return verbund_->hauptLaenge();
    });
}

std::optional<double> Tonmaschine::schlaegeJeRunde() {
    return imSchloss([&]() -> std::optional<double> {
        return verbund_->schlaegeJeRunde();
    });
}

int64_t Tonmaschine::latenzAusgleich() {
    return imSchloss([&]() -> int64_t {
        return verbund_->latenzAusgleich();
    });
}

Tonmaschine::Energie Tonmaschine::energie(std::optional<int64_t> spur) {
    if (spur) pruefe(*spur);
    return imSchloss([&]() -> Energie {
        return {spur ? energie_[static_cast<size_t>(*spur)] : summeEnergie_, gerendert_};
    });
}
