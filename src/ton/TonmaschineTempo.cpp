// Host operations on tempo, beat and transport: each one locked region on
// the main thread.

#include "Tonmaschine.h"

// The tempo goes to `verbund_` and the metronome first, because `metronomAnlegen` runs on the
// values just set; all of it shares one lock, so no other locked region sees a half-changed tempo.
void Tonmaschine::tempoAusSchleife(double bpm) {
    imSchloss([&] {
        verbund_->tempoAusSchleife(bpm);
        metronom_->bpmSetzen(bpm);
        metronomAnlegen();
        effekteTempo(bpm);
    });
}

// An empty `bpm` is still handed to `verbund_` and the effects, but the metronome keeps the rate
// it had.
void Tonmaschine::tempoSetzen(std::optional<double> bpm, std::optional<int64_t> phase) {
    imSchloss([&] {
        verbund_->tempoSetzen(bpm);
        if (bpm) metronom_->bpmSetzen(*bpm);
        // `metronomAnlegen` runs on each call, with or without a phase, because it stands first in
        // the condition; the given phase counts only when it returns false.
        if (!metronomAnlegen() && phase) metronom_->phaseSetzen(*phase);
        effekteTempo(bpm);
    });
}

std::optional<double> Tonmaschine::schlaegeJeRunde(int64_t schlaege) {
    return imSchloss([&]() -> std::optional<double> {
        const std::optional<double> t = verbund_->schlaegeJeRundeSetzen(schlaege);
        // A refused count ends here, so metronome and effects keep their tempo and the caller gets
        // nothing back.
        if (!t) return std::nullopt;
        metronom_->bpmSetzen(*t);
        metronomAnlegen();
        effekteTempo(t);
        return t;
    });
}

std::optional<double> Tonmaschine::zurAusgangslage() {
    return imSchloss([&]() -> std::optional<double> {
        const std::optional<double> t = verbund_->zurAusgangslage();
        if (!t) return std::nullopt;
        metronom_->bpmSetzen(*t);
        metronomAnlegen();
        effekteTempo(t);
        return t;
    });
}

void Tonmaschine::referenzSetzen(double bpm) {
    imSchloss([&] {
        verbund_->referenzSetzen(bpm);
    });
}

// The index is checked before the lock is taken and before `spur(i)` uses it. The recording tempo
// is set ahead of `aufSollRate` and `phaseAngleichen`, which then work on the fitted record.
void Tonmaschine::platteEinpassen(int64_t i, double tempo, bool haupt) {
    pruefe(i);
    imSchloss([&] {
        Schleifenspur& s = spur(i);
        if (haupt) verbund_->hauptSetzen(s.laenge());
        s.aufnahmeTempoSetzen(tempo);
        aufSollRate(s);
        phaseAngleichen(i);
    });
}

// Without a tempo no track is marked and the result is false. With one the result is true even for
// an empty list or one whose indices are all out of range, since those are skipped silently.
bool Tonmaschine::inDenTakt(std::span<const int64_t> spuren) {
    return imSchloss([&]() -> bool {
        if (!verbund_->tempo()) return false;
        for (const int64_t i : spuren)
            if (i >= 0 && i < kTellerSpuren) taktAufEins_[static_cast<size_t>(i)] = true;
        return true;
    });
}

std::vector<int64_t> Tonmaschine::allesInDenTakt() {
    std::vector<int64_t> gesetzt;
    // Reserved before the lock: the loop adds at most `kTellerSpuren` entries, so `push_back` does
    // not allocate inside the locked region.
    gesetzt.reserve(static_cast<size_t>(kTellerSpuren));
    imSchloss([&] {
        // This leaves only the lambda; the method then returns the empty list.
        if (!verbund_->tempo()) return;
        for (int64_t i = 0; i < kTellerSpuren && i < verbund_->anzahl(); ++i) {
            Schleifenspur& s = spur(i);
            if (s.laenge() <= 0 || s.zustand() != Spurzustand::wiedergabe) continue;
            // Factors already at 1.0 are left alone, so such a track gets nothing but the mark in
            // `taktAufEins_`.
            if (s.tempoFaktor() != 1.0) verbund_->tempoFaktorSetzen(i, 1.0);
            if (s.plattenFaktor() != 1.0) verbund_->plattenFaktorSetzen(i, 1.0);
            taktAufEins_[static_cast<size_t>(i)] = true;
            gesetzt.push_back(i);
        }
    });
    return gesetzt;
}

// One playing track is enough to make this a pause of all playing ones, with false as the result.
// Otherwise the paused tracks start from position 0 and the result is true, even when no track was
// paused.
bool Tonmaschine::alleSpielenOderAnhalten() {
    return imSchloss([&]() -> bool {
        bool spielt = false;
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) spielt = spielt || spur(i).zustand() == Spurzustand::wiedergabe;
        if (spielt) {
            for (int64_t i = 0; i < verbund_->anzahl(); ++i)
                if (spur(i).zustand() == Spurzustand::wiedergabe) spur(i).pause();
            return false;
        }
        for (int64_t i = 0; i < verbund_->anzahl(); ++i) {
            Schleifenspur& s = spur(i);
            // Tracks in states other than pause keep their state and position.
            if (s.zustand() != Spurzustand::pause) continue;
            s.positionSetzen(0);
            s.wiedergabe();
            s.antrieb().sollRateSetzen(verbund_->rate(s));
            s.antrieb().starten();  // the record turns at that rate, no hand, no run-up
        }
        return true;
    });
}

bool Tonmaschine::metronomAnSchleifeLegen() {
    return imSchloss([&]() -> bool {
        return metronomAnlegen();
    });
}

void Tonmaschine::metronomAn(bool an) {
    imSchloss([&] { metronom_->anSetzen(an); });
}

void Tonmaschine::hoeren(bool an) {
    imSchloss([&] {
        // Stored before `hoeren_`, whose release order publishes it: a thread that reads `hoeren_`
        // as true with acquire order also sees the reset request. Swapping the two stores would
        // lose that.
        if (an) erkennungZuruecksetzen_.store(true, std::memory_order_relaxed);
        hoeren_.store(an, std::memory_order_release);
    });
}
