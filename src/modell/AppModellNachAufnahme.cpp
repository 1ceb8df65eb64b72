// The after-recording pipeline: bar lines forgotten, tempo from the first
// loop, autoslice or beat alignment, normalisation, metronome on the loop.
//
// The loop is copied once, in pieces, and both analyses run on that copy
// outside the lock; the edits (alignment, normalisation) are host
// operations that rewrite the loop piece by piece while it plays.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Normalisierung.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"

using Modelltext::satz;

void AppModell::nachAufnahme(int64_t spur) {
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    // 1. Whatever marked the old content goes with it.
    striche(spur, true);
    std::vector<QString> teile;
    const double rate = tonmaschine_->abtastrate();
    // Into storage kept from recording to recording: a long loop is not
    // allocated and faulted in anew each time.
    tonmaschine_->abtastwerte(spur, nachAufnahmeKopie_);
    const std::vector<float>& werte = nachAufnahmeKopie_.werte;
    const auto anzahl = static_cast<int64_t>(werte.size());

    // 2. The first loop: nothing else holds a loop and it set the main length.
    bool andere = false;
    for (const SpurAnzeige& s : spuren_)
        if (s.id != spur && (s.zustand == Spurzustand::aufnahme || s.zustand == Spurzustand::wiedergabe ||
                             s.zustand == Spurzustand::pause))
            andere = true;
    const bool ersteSchleife = !andere && tonmaschine_->hauptLaenge() == anzahl;

    // 3. Tempo from the first loop, while the tempo is only a preset.
    if (ersteSchleife && (!bpm_ || tempoIstVorgabe_) && Einstellungen::tempoAusSchleife.lesen()) {
        const std::optional<double> t = Schlaganalyse::tempo(werte, rate);
        const std::optional<double> vorgabe = t ? t : bpm_;
        const double sekunden = static_cast<double>(anzahl) / rate;
        const std::optional<double> neu = vorgabe ? Schlaganalyse::tempoAusLaenge(sekunden, *vorgabe) : std::nullopt;
        if (neu) {
            char schlaege[64];
            std::snprintf(schlaege, sizeof schlaege, "%.0f", sekunden * *neu / 60.0);
            protokoll("Tempo " + formatiert(*neu) + " BPM (" + (t ? "erste Schleife" : "Länge der ersten Schleife") +
                      ", " + schlaege + " Schläge), vorher " + (bpm_ ? formatiert(*bpm_) : std::string("—")));
            const double alt = bpm_.value_or(0.0);
            tonmaschine_->tempoAusSchleife(*neu);
            tempoIstVorgabeSetzen(false);
            setzen(bpm_, neu, &AppModell::bpmGeaendert);
            if (std::abs(*neu - alt) > 0.05)
                teile.push_back(satz("Tempo aus der Schleife: %1 BPM").arg(Modelltext::text(formatiert(*neu))));
        }
    }

    // 4. Autoslice; 5. otherwise the beats onto the sixteenth grid.
    bool geschnitten = false;
    if (spuren_[i].autoslice) {
        if (const std::optional<QString> r = spurSchneiden(spur, std::nullopt)) {
            teile.push_back(*r);
            geschnitten = true;
        }
    }
    if (!geschnitten && Einstellungen::ausrichten.lesen()) {
        if (const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_)) {
            const std::optional<int64_t> um = Schlaganalyse::ausrichtung(werte, rate, *tempo);
            if (um && *um != 0) {
                tonmaschine_->ausrichten(spur, *um);
                char ms[32];
                std::snprintf(ms, sizeof ms, "%+.0f", -static_cast<double>(*um) / rate * 1000.0);
                teile.push_back(satz("an Schlägen ausgerichtet (%1 ms)").arg(QString::fromLatin1(ms)));
            }
        }
    }

    // 6. Normalisation, reported only when it changed the samples.
    if (spuren_[i].normalisieren) {
        if (const auto g = tonmaschine_->normalisieren(spur); g && g->geaendert) {
            char db[32];
            std::snprintf(db, sizeof db, "%+.1f", 20.0 * std::log10(static_cast<double>(g->faktor)));
            teile.push_back(satz("normalisiert (%1 dB)").arg(QString::fromLatin1(db)));
        }
    }

    // 7. The metronome's beat 0 onto the final content.
    if (bpm_) tonmaschine_->metronomAnSchleifeLegen();

    // 8. One line for all of it.
    if (teile.empty()) return;
    QString liste;
    for (const QString& t : teile) {
        if (!liste.isEmpty()) liste += QStringLiteral(", ");
        liste += t;
    }
    meldungSetzen(satz("Spur %1: %2.").arg(spur + 1).arg(liste));
}
