// Tempo operations: set, tap, hear, take over an estimate, metronome, sync,
// back to the reference tempo. Every change of the master tempo names its
// source in the audio log.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "ModellTexte.h"

using Modelltext::satz;

// Sets the master tempo from given values, taps, snaps and the reference, and keeps model and
// engine in step. Plain values pass the limits in bpmSetzen; estimates from taps and from
// listening meet in tempoUebernehmen, which also hands over the beat phase. Both log before they
// overwrite bpm_, because the log names the previous tempo. Sync and switching on the metronome
// are refused without a tempo. formatiert drops the decimals of whole values: 120.0 becomes "120",
// 92.46 becomes "92.5".
std::string formatiert(double wert) {
    char text[64];
    if (std::isfinite(wert) && wert == std::round(wert) && std::abs(wert) < 1e15)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::round(wert)));
    else
        std::snprintf(text, sizeof text, "%.1f", wert);
    return text;
}

namespace {

std::string vorher(std::optional<double> bpm) { return bpm ? formatiert(*bpm) : "—"; }

QString qformatiert(double wert) { return QString::fromStdString(formatiert(wert)); }

}  // namespace

// A known reference narrows the range to a quarter up to four times its value. With a reference of
// 60 that is 15 to 240, so a request for 280 is reported and set as 240.
void AppModell::bpmSetzen(double bpm, const std::string& quelle) {
    // The negated form refuses NaN as well, which a test for too small or too large would let
    // through.
    if (!(bpm >= 30.0 && bpm <= 300.0)) return;
    if (const std::optional<double> r = tonmaschine_->referenzTempo()) {
        const double lo = 0.25 * *r;
        const double hi = 4.0 * *r;
        if (bpm < lo || bpm > hi) {
            const double c = std::min(hi, std::max(lo, bpm));
            // A limit outside the tempo range could not be set either: then
            // the request is refused like any tempo outside it.
            if (!(c >= 30.0 && c <= 300.0)) return;
            meldungSetzen(satz("Tempo %1 BPM geht nicht: die Teller laufen höchstens ¼× bis 4× ihrer Ausgangslage "
                               "(%2–%3 BPM). Gesetzt: %4 BPM.")
                              .arg(qformatiert(bpm), qformatiert(lo), qformatiert(hi), qformatiert(c)));
            protokoll("Tempo " + formatiert(bpm) + " BPM (" + quelle + ") ausserhalb ¼…4× von " + formatiert(*r) +
                      ", begrenzt auf " + formatiert(c));
            // The second call cannot clamp again: c is exactly lo or hi, so neither comparison
            // holds and the value goes on to the engine.
            if (c != bpm) {
                bpmSetzen(c, quelle);
                return;
            }
        }
    }
    protokoll("Tempo " + formatiert(bpm) + " BPM (" + quelle + "), vorher " + vorher(bpm_));
    // Only the exact source name "Start" marks the tempo as a preset; a tempo from elsewhere ends
    // that state.
    tempoIstVorgabeSetzen(quelle == "Start");
    setzen(bpm_, std::optional<double>(bpm), &AppModell::bpmGeaendert);
    // A bare number carries no beat position, so no phase is passed, unlike in tempoUebernehmen.
    tonmaschine_->tempoSetzen(bpm, std::nullopt);
}

void AppModell::tippen() {
    const int64_t t = tonmaschine_->zaehler();
    const double rate = tonmaschine_->abtastrate();
    // Taps are timed by the engine's sample counter. A pause above 2.5 s starts a new series: at
    // 48000 samples a second a gap of 120000 still continues the old one, 120001 clears it.
    if (!tippEinsaetze_.empty() && static_cast<double>(t - tippEinsaetze_.back()) / rate > 2.5) tippEinsaetze_.clear();
    tippEinsaetze_.push_back(t);
    // Only the newest eight count; older ones need not be kept.
    if (tippEinsaetze_.size() > 64) tippEinsaetze_.erase(tippEinsaetze_.begin(), tippEinsaetze_.end() - 8);
    if (const auto s = Tempo::schaetze(tippEinsaetze_, rate, 8)) tempoUebernehmen(*s, "Tap");
}

void AppModell::tempoUebernehmen(const Tempo::Schaetzung& s, const std::string& quelle) {
    protokoll("Tempo " + formatiert(s.bpm) + " BPM (" + quelle + ", " + std::to_string(s.anzahl) + " Einsätze), vorher " +
              vorher(bpm_));
    tempoIstVorgabeSetzen(false);
    setzen(bpm_, std::optional<double>(s.bpm), &AppModell::bpmGeaendert);
    setzen(einsaetzeGezaehlt_, s.anzahl, &AppModell::einsaetzeGezaehltGeaendert);
    tonmaschine_->tempoSetzen(s.bpm, s.phase);
}

void AppModell::hoeren(bool an) {
    if (an && tonmaschine_->mikrofonStatus().art != Tonmaschine::Mikrofonstatus::Art::erlaubt) {
        meldungSetzen(satz("Schnalzen hören braucht das Mikrofon."));
        return;
    }
    protokoll(std::string("Hören ") + (an ? "an" : "aus"));
    setzen(hoeren_, an, &AppModell::hoerenGeaendert);
    // Cleared when switching either way, so snaps from an earlier round do not enter the next
    // estimate.
    mikroEinsaetze_.clear();
    tonmaschine_->hoeren(an);  // switching on also resets the snap detector
    // Switching off empties the message, so a caller with something to say must set its text after
    // this call, as tick does.
    meldungSetzen(an ? satz("Hört zu: 3 bis 8 Mal schnalzen oder klatschen.") : QString());
}

void AppModell::metronom(bool an) {
    if (an && !bpm_) {
        meldungSetzen(satz("Zuerst ein Tempo: schnalzen (Hören an) oder Leertaste tippen."));
        return;
    }
    setzen(metronomAn_, an, &AppModell::metronomAnGeaendert);
    protokoll(std::string("Metronom ") + (an ? "an" : "aus"));
    tonmaschine_->metronomAn(an);
}

void AppModell::allesInDenTakt() {
    if (!bpm_) {
        meldungSetzen(satz("Sync braucht ein Tempo (Tap, BPM-Feld oder eine Platte)."));
        return;
    }
    // The engine does the sync and names the tracks concerned; their records follow here without
    // waiting for the next tick. An index without a record is left out of the update and of the
    // text.
    const std::vector<int64_t> spuren = tonmaschine_->allesInDenTakt();
    std::string liste;
    for (const int64_t i : spuren) {
        if (i < 0 || i >= static_cast<int64_t>(spuren_.size())) continue;
        spurFeld(i, &SpurAnzeige::tempoFaktor, 1.0);
        spurFeld(i, &SpurAnzeige::platte, 1.0);
        if (!liste.empty()) liste += ", ";
        liste += std::to_string(i + 1);
    }
    protokoll("Sync: Spuren " + liste);
    if (spuren.empty())
        meldungSetzen(satz("Sync: Kein Teller läuft."));
    else
        meldungSetzen(satz("Sync: Teller %1 springen auf der nächsten Eins in den Takt.").arg(Modelltext::text(liste)));
}

void AppModell::zurAusgangslage() {
    // The engine has already gone back when it returns a tempo, so bpm_ only follows and
    // tempoSetzen is not called. Without a value nothing is changed or reported.
    const std::optional<double> r = tonmaschine_->zurAusgangslage();
    if (!r) return;
    protokoll("Zurück zur Ausgangslage: " + formatiert(*r) + " BPM");
    setzen(bpm_, r, &AppModell::bpmGeaendert);
    meldungSetzen(satz("Tempo zurück auf %1 BPM.").arg(qformatiert(*r)));
}
