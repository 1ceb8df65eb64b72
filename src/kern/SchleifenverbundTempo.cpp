// Tempo and rate changes of the whole group.

#include <cmath>

#include "Schleifenverbund.h"

namespace {

bool schleifenverbundTempoPositiv(const std::optional<double>& t) { return t && *t > 0.0; }

bool brauchbaresTempo(double t) { return t > 0.0 && std::isfinite(t); }

// Held to lo ... hi; a NaN passes through (the track ignores it).
double klemmen(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Both bounds are inclusive, and a NaN fails the comparisons, so it counts as out of range.
bool imTempobereich(double t) { return t >= 30.0 && t <= 300.0; }

}  // namespace

void Schleifenverbund::tempoFaktorSetzen(int64_t i, double f) {
    Schleifenspur& s = geprueft(i);
    s.tempoFaktorSetzen(klemmen(f, 0.5, 1.5));
    // The factor has to be stored first, because rate() reads it back from the track.
    s.antrieb().sollSetzen(rate(s));
}

void Schleifenverbund::plattenFaktorSetzen(int64_t i, double f) {
    Schleifenspur& s = geprueft(i);
    s.plattenFaktorSetzen(klemmen(f, 0.25, 2.0));
    // The record glides to the new speed with the motor's inertia.
    s.antrieb().sollMitAnlauf(rate(s));
}

void Schleifenverbund::tempoSetzen(std::optional<double> bpm) {
    // A non-finite tempo leaves the stored tempo and reference alone; only the unchanged rates are
    // pushed again.
    if (bpm && !std::isfinite(*bpm)) {
        sollRatenSetzen();
        return;
    }
    const std::optional<double> vorher = tempo_;
    tempo_ = bpm;
    // With no reference yet, an old tempo of 120 and a new one of 90, a loop without a tempo is
    // given 120 and so plays at 90 / 120 = 0.75. If there was no old tempo either, it is given 90
    // and keeps its speed.
    if (schleifenverbundTempoPositiv(bpm)) {
        // Loops recorded without a tempo are declared to belong to this base.
        const double basis = referenzTempo_ ? *referenzTempo_ : (vorher ? *vorher : *bpm);
        bool inhalt = false;
        for (const auto& s : spuren_) {
            if (s->laenge() <= 0) continue;
            inhalt = true;
            if (!s->aufnahmeTempo()) s->aufnahmeTempoSetzen(basis);
        }
        // While all tracks are empty the reference stays open, so the first recording can still
        // set it.
        if (!referenzTempo_ && inhalt) referenzTempo_ = basis;
    }
    sollRatenSetzen();
}

void Schleifenverbund::tempoAusSchleife(double bpm) {
    if (!brauchbaresTempo(bpm)) return;
    tempo_ = bpm;
    // Overwrites tempi already stored, so tempo / aufnahmeTempo becomes 1 for each loop with
    // content.
    for (const auto& s : spuren_)
        if (s->laenge() > 0) s->aufnahmeTempoSetzen(bpm);
    referenzTempo_ = bpm;
    tempoNurVorgabe_ = false;
    sollRatenSetzen();
}

void Schleifenverbund::hauptSetzen(int64_t laenge) {
    hauptLaenge_ = laenge > 0 ? laenge : 0;
    if (!referenzTempo_ && tempo_) referenzTempo_ = tempo_;
    if (referenzTempo_) {
        for (const auto& s : spuren_)
            if (s->laenge() > 0 && !s->aufnahmeTempo()) s->aufnahmeTempoSetzen(referenzTempo_);
    }
    sollRatenSetzen();
}

// Leaves the current tempo as it is, so loops then play at tempo / bpm times their own factors.
void Schleifenverbund::referenzSetzen(double bpm) {
    if (!brauchbaresTempo(bpm)) return;
    referenzTempo_ = bpm;
    for (const auto& s : spuren_)
        if (s->laenge() > 0) s->aufnahmeTempoSetzen(bpm);
    sollRatenSetzen();
}

std::optional<double> Schleifenverbund::zurAusgangslage() {
    if (!referenzTempo_) return tempo_;
    tempo_ = referenzTempo_;
    sollRatenSetzen();
    return tempo_;
}

std::optional<double> Schleifenverbund::schlaegeJeRunde() const {
    if (hauptLaenge_ <= 0 || !schleifenverbundTempoPositiv(referenzTempo_)) return std::nullopt;
    // The divisor is the samples per beat: at 48000 Hz and 120 BPM it is 24000, so a main loop of
    // 96000 samples holds 4 beats.
    return static_cast<double>(hauptLaenge_) / (abtastrate_ * 60.0 / *referenzTempo_);
}

std::optional<double> Schleifenverbund::schlaegeJeRundeSetzen(int64_t schlaege) {
    if (hauptLaenge_ <= 0 || schlaege <= 0) return std::nullopt;
    const double r = static_cast<double>(schlaege) * 60.0 * abtastrate_ / static_cast<double>(hauptLaenge_);
    if (schleifenverbundTempoPositiv(referenzTempo_) && schleifenverbundTempoPositiv(tempo_)) {
        // Rescale every tempo by the same factor: all rates stay as they are.
        const double neu = *tempo_ * r / *referenzTempo_;
        // Both tempi are checked before anything is written, so a refusal changes nothing.
        if (!imTempobereich(r) || !imTempobereich(neu)) return std::nullopt;
        // With reference 120, tempo 90 and r = 60 the factor is 0.5: the tempo becomes 45, a loop
        // at 120 becomes 60, and 45 / 60 is still 0.75. That is why no rates are pushed here.
        const double faktor = r / *referenzTempo_;
        tempo_ = neu;
        referenzTempo_ = r;
        for (const auto& s : spuren_)
            if (const std::optional<double> t = s->aufnahmeTempo()) s->aufnahmeTempoSetzen(*t * faktor);
        tempoNurVorgabe_ = false;
        return neu;
    }
    if (!imTempobereich(r)) return std::nullopt;
    tempoAusSchleife(r);
    return r;
}

double Schleifenverbund::wiedergabeRate() const {
    if (!tempo_ || !schleifenverbundTempoPositiv(referenzTempo_)) return 1.0;
    const double x = *tempo_ / *referenzTempo_;
    return x > 4.0 ? 4.0 : (x >= 0.25 ? x : 0.25);
}

double Schleifenverbund::umrechnen(double x, const Schleifenspur& von, const Schleifenspur& nach) {
    // Without both tempi there is no common beat to convert by, so x is returned unchanged.
    // Otherwise sample 24000 of a loop at 120 BPM maps to 48000 in one at 60, the same beat.
    if (!schleifenverbundTempoPositiv(von.aufnahmeTempo()) || !schleifenverbundTempoPositiv(nach.aufnahmeTempo())) return x;
    return x * *von.aufnahmeTempo() / *nach.aufnahmeTempo();
}
