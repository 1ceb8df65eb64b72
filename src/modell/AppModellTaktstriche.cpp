// Bar lines: the bar-line sheet's data and edits, forgetting a track's bar
// lines when its content goes, and the bar check against the click.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"

using Modelltext::satz;

namespace {

// Lets the user see, set and check the bar lines of a loop. Opening the sheet needs a track that
// plays or pauses and a tempo; taktstrichDaten supplies a copy of the loop with its onsets, a
// suggestion and the lines to show. Chosen lines go through taktstricheSetzen, which checks them
// against the current loop length, stores them in the track's record and slices at once. striche
// empties that record again and closes the sheet, while taktPruefen compares playing tracks with
// the click and changes nothing in them.
bool appModellTaktstricheHatInhalt(Spurzustand z) { return z == Spurzustand::wiedergabe || z == Spurzustand::pause; }

std::string liste(std::span<const int64_t> striche) {
    std::string s = "[";
    for (size_t k = 0; k < striche.size(); ++k) {
        if (k > 0) s += ", ";
        s += std::to_string(striche[k]);
    }
    return s + "]";
}

}  // namespace

// With more than four lines the name is bar and beat, four beats to a bar: index 5 of 8 gives 5 /
// 4 + 1 = 2 and 5 % 4 + 1 = 2, so "2.2". Up to four lines are simply counted, so index 2 of 4 is
// "3".
std::string strichName(int64_t strich, int64_t anzahl) {
    if (anzahl > 4) return std::to_string(strich / 4 + 1) + "." + std::to_string(strich % 4 + 1);
    return std::to_string(strich + 1);
}

void AppModell::taktstricheOeffnen(int64_t spur) {
    pruefeSpur(spur);
    if (!appModellTaktstricheHatInhalt(spuren_[static_cast<size_t>(spur)].zustand)) {
        meldungSetzen(satz("Taktstriche gibt es erst, wenn die Spur etwas enthält."));
        return;
    }
    if (!Schlagwahl::tempo(*tonmaschine_, spur, bpm_)) {
        meldungSetzen(satz("Taktstriche brauchen ein Tempo (Tap, BPM-Feld oder Schnalzen)."));
        return;
    }
    taktstrichBlattSetzen(TaktstrichBlatt{spur});
}

// Returns nothing without a tempo or with an empty loop. Both are asked anew here, so a caller
// must expect that even after the sheet could be opened.
std::optional<TaktstrichDaten> AppModell::taktstrichDaten(int64_t spur) {
    pruefeSpur(spur);
    const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_);
    if (!tempo) return std::nullopt;
    // In pieces, with the version it was taken at: a downbeat chosen on this
    // copy later is checked against the loop as it is then.
    Tonmaschine::Inhalt k = tonmaschine_->abtastwerte(spur);
    if (k.werte.empty()) return std::nullopt;
    TaktstrichDaten d;
    d.abtastrate = tonmaschine_->abtastrate();
    // A version is passed on only with a copy flagged stetig; otherwise -1 takes its place.
    d.fassung = k.stetig ? k.fassung : -1;
    d.werte = std::move(k.werte);
    // Counted on d, because k.werte has given up its content by now.
    const auto n = static_cast<int64_t>(d.werte.size());
    d.einsaetze = Schlaganalyse::einsaetze(d.werte, d.abtastrate, Schlagwahl::feinheit());
    d.vorschlag = Schlaganalyse::taktstricheVorschlag(d.einsaetze, n, d.abtastrate, *tempo, Schlagwahl::einrasten());
    const auto& eigene = spuren_[static_cast<size_t>(spur)].taktstriche;
    // Stored lines are shown only while they fit: as many as the suggestion at the present tempo,
    // and valid for this length. With eight stored and four suggested, the suggestion is shown,
    // yet the stored lines stay in the record.
    const bool passen =
        eigene && eigene->size() == d.vorschlag.size() && Schlaganalyse::taktstricheGueltig(*eigene, n);
    d.striche = passen ? *eigene : d.vorschlag;
    return d;
}

// Passing no lines means automatic placement: the check is skipped and the stored lines are
// emptied. The track is sliced in either case.
void AppModell::taktstricheSetzen(int64_t spur, std::optional<std::vector<int64_t>> striche,
                                  std::span<const Einsatz> einsaetze) {
    pruefeSpur(spur);
    const std::string nummer = std::to_string(spur + 1);
    if (striche) {
        // Lines that cannot belong to this loop are never stored.
        const int64_t laenge = tonmaschine_->taktdaten(spur).laenge;
        // The length is the engine's at this moment, not that of the sheet's copy, since the loop
        // may have changed while the sheet was open. On refusal neither the lines nor the
        // autoslice flag are touched.
        if (!Schlaganalyse::taktstricheGueltig(*striche, laenge)) {
            protokoll("Taktstriche Spur " + nummer + " abgelehnt: " + liste(*striche) + " passt nicht zu " +
                      std::to_string(laenge) + " Werten");
            meldungSetzen(satz("Spur %1: Diese Taktstriche passen nicht zur Schleife, nichts geändert.").arg(spur + 1));
            return;
        }
    }
    // Logged first, because the next line moves the content of striche away.
    protokoll("Taktstriche Spur " + nummer + ": " + (striche ? liste(*striche) : std::string("Automatik")));
    spurFeld(spur, &SpurAnzeige::taktstriche, std::move(striche));
    QString vorsatz;
    if (!spuren_[static_cast<size_t>(spur)].autoslice) {
        // The flag only: the slice below is the one that follows.
        spurFeld(spur, &SpurAnzeige::autoslice, true);
        vorsatz = satz("Autoslice eingeschaltet, damit die Taktstriche wirken. ");
    }
    // Must follow both writes, so that the slice runs with the new lines and the flag in place.
    // Passing both texts in one arg call fills %2 and %3 together, so a percent sign in the first
    // is not taken for a place marker.
    if (const std::optional<QString> r = spurSchneiden(spur, einsaetze))
        meldungSetzen(satz("Spur %1: %2%3.").arg(spur + 1).arg(vorsatz, *r));
}

// Gives one line for each playing track that has an onset entry, in track order; without a tempo
// the result is empty. kurz chooses the wording for the message, otherwise the line is the
// detailed one for the log.
std::vector<std::string> AppModell::taktVergleichZeilen(bool kurz) {
    std::vector<std::string> zeilen;
    if (!bpm_) return zeilen;
    const double rate = tonmaschine_->abtastrate();
    char text[512];
    for (size_t i = 0; i < spuren_.size(); ++i) {
        const auto spur = static_cast<int64_t>(i);
        if (spuren_[i].zustand != Spurzustand::wiedergabe) continue;
        const auto it = spurEinsaetze_.find(spur);
        if (it == spurEinsaetze_.end()) continue;
        const std::vector<Einsatz>& e = it->second.einsaetze;
        const Tonmaschine::Taktdaten d = tonmaschine_->taktdaten(spur);
        // Both grids below are compared against the same d, so their figures belong to one state
        // of the engine.
        const auto vergleich = [&](int64_t raster) {
            return Schlaganalyse::taktvergleich(e, d.laenge, d.stellung, d.rate, d.zaehler, d.phase, d.schlagLaenge,
                                                rate, raster);
        };
        const std::optional<Schlaganalyse::Taktvergleich> v = vergleich(2);  // the click's eighths
        if (!v) {
            if (kurz) {
                zeilen.push_back(satz("Spur %1: zu wenig klare Schläge").arg(spur + 1).toStdString());
            } else {
                std::snprintf(text, sizeof text, "Takt S%lld: zu wenig klare Schläge (%lld)",
                              static_cast<long long>(spur + 1), static_cast<long long>(e.size()));
                zeilen.emplace_back(text);
            }
            continue;
        }
        char schlaege[64];
        std::snprintf(schlaege, sizeof schlaege, "%.2f", v->schlaegeJeRunde);
        if (kurz) {
            char versatz[32];
            char streuung[32];
            std::snprintf(versatz, sizeof versatz, "%+.0f", v->versatzMs);
            std::snprintf(streuung, sizeof streuung, "%.0f", v->streuungMs);
            zeilen.push_back(satz("Spur %1: %2 ms neben dem Klick, Streuung %3 ms, %4 Schläge je Runde")
                                 .arg(spur + 1)
                                 .arg(QString::fromLatin1(versatz), QString::fromLatin1(streuung),
                                      QString::fromLatin1(schlaege))
                                 .toStdString());
            continue;
        }
        std::string einrast;
        // The second comparison uses the grid that autoslice snaps to, and is added only when
        // autoslice is on and a cut plan exists. A setting of 4 per beat reads as 1/16, a beat
        // being a quarter.
        if (spuren_[i].autoslice && tonmaschine_->schnittplanAnzahl(spur)) {
            const int64_t g = Einstellungen::autosliceEinrasten.lesen();
            if (const auto w = vergleich(g)) {
                std::snprintf(text, sizeof text, ", im Einrastraster 1/%lld %+.1f ms, Streuung %.1f ms",
                              static_cast<long long>(4 * g), w->versatzMs, w->streuungMs);
                einrast = text;
            }
        }
        // A loop without a whole number of beats shifts against the click each round. Less than
        // 0.02 off counts as whole: 7.99 is 0.01 away and passes, 7.75 is marked.
        const bool wandert = std::fabs(v->schlaegeJeRunde - std::round(v->schlaegeJeRunde)) >= 0.02;
        std::snprintf(text, sizeof text, "Takt S%lld: Versatz %+.1f ms, Streuung %.1f ms%s, %s Schläge je Runde%s, %lld Schläge erkannt",
                      static_cast<long long>(spur + 1), v->versatzMs, v->streuungMs, einrast.c_str(), schlaege,
                      wandert ? " (nicht ganzzahlig: wandert)" : "", static_cast<long long>(v->anzahl));
        zeilen.emplace_back(text);
    }
    return zeilen;
}

// The comparison runs twice, each time on fresh engine data: short lines are joined into one
// message, then the detailed ones go to the log.
void AppModell::taktPruefen() {
    if (!bpm_) {
        meldungSetzen(satz("Ohne Tempo gibt es keinen Takt zum Vergleichen."));
        return;
    }
    const std::vector<std::string> kurz = taktVergleichZeilen(true);
    if (kurz.empty()) {
        meldungSetzen(satz("Keine laufende Spur zum Vergleichen."));
    } else {
        QString text;
        for (const std::string& z : kurz) {
            if (!text.isEmpty()) text += QStringLiteral(" · ");
            text += QString::fromStdString(z);
        }
        meldungSetzen(text);
    }
    for (const std::string& z : taktVergleichZeilen(false)) protokoll(z);
}

// With verwerfen false nothing happens, not even the track check. Otherwise each part is reset and
// announced only if it holds something.
void AppModell::striche(int64_t spur, bool verwerfen) {
    if (!verwerfen) return;
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    if (kisteGeladen_[i]) {
        kisteGeladen_[i].reset();
        emit kisteGeladenGeaendert();
    }
    SpurAnzeige& s = spuren_[i];
    // Lines and their display are both cleared before the announcement, so whoever reacts to it
    // finds neither.
    if (s.taktstriche || !s.strichAnzeige.empty()) {
        s.taktstriche.reset();
        s.strichAnzeige.clear();
        spurAngekuendigt(spur);
    }
    if (taktstrichBlatt_ && taktstrichBlatt_->id == spur) taktstrichBlattSetzen(std::nullopt);
}
