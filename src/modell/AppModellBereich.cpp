// Range delete in the slice editor, and the beats per round of the main loop.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Normalisierung.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"
#include "Zahlen.h"

using Modelltext::satz;

namespace {

QString zahl(const char* format, double wert) { return Modelltext::fest(format, wert); }

std::string szahl(const char* format, double wert) { return zahl(format, wert).toStdString(); }

// The integer part of a sample count that is never negative.
int64_t ganz(double p) { return std::isfinite(p) ? Zahl::abgeschnitten(std::clamp(p, 0.0, 1e15)) : 0; }

// A whole number of samples in `sekunden` at the rate, truncated.
int64_t proben(double sekunden, double rate) { return ganz(sekunden * rate); }

}  // namespace

// Cuts a range out of a loop and picks one of three results: a shorter loop with a new tempo, a
// whole number of beats at the old tempo, or the old length with silence at the end. Tempo, speed
// factor and the other tracks' states are read before the engine gets the new content, because the
// decision and the undo step rest on the old situation.
void AppModell::bereichLoeschen(int64_t spur, int64_t von, int64_t bis) {
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    // 1.-4. The loop (copied in pieces) and the range.
    std::vector<float> w = std::move(tonmaschine_->abtastwerte(spur).werte);
    const auto n = static_cast<int64_t>(w.size());
    const double r = tonmaschine_->abtastrate();
    const int64_t a = std::clamp<int64_t>(von, 0, n);
    const int64_t b = std::min(bis, n);
    // A reversed range becomes an empty one and ends at the next check. With n = 96000, a request
    // from -50 to 200000 becomes 0 to 96000.
    const int64_t e = std::max(a, b);
    const int64_t d = e - a;
    // Less than a millisecond, 48 samples at 48000 Hz, is ignored without a message.
    if (d < proben(0.001, r)) return;
    const int64_t rest = n - d;
    // At least 0.15 s must remain, which is 7200 samples at 48000 Hz.
    if (rest < proben(0.15, r)) {
        meldungSetzen(satz("Spur %1: Danach bliebe fast nichts übrig, nichts gelöscht.").arg(spur + 1));
        return;
    }

    // 5.-9. The situation.
    bool allein = true;
    // A recording track counts as well as one with a loop. The length may change freely only if
    // this track is alone.
    for (const SpurAnzeige& s : spuren_)
        if (s.id != spur && (s.zustand == Spurzustand::aufnahme || s.zustand == Spurzustand::wiedergabe ||
                             s.zustand == Spurzustand::pause))
            allein = false;
    const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_);
    double faktor = 1.0;
    // How much faster the loops play than their reference tempo: 132 BPM against 120 gives 1.1. It
    // stays 1.0 if either value is missing.
    if (const std::optional<double> ref = tonmaschine_->referenzTempo(); bpm_ && ref && *ref > 0.0) faktor = *bpm_ / *ref;
    std::optional<double> tempo2;
    if (allein && tempo) tempo2 = Schlaganalyse::tempoAusLaenge(static_cast<double>(rest) / r, *tempo);
    const std::optional<std::string> env = umgebung("VINDORA_STILLEKUERZT");
    // The environment variable, when set, outranks the setting, and any value other than 1 means
    // off.
    const bool kuerzen = env ? *env == "1" : Einstellungen::stilleKuerzt.lesen();

    // 10. The mode and the new content.
    enum class Art { kuerzen, schlaege, laenge };
    Art art = Art::laenge;
    std::vector<float> neu = Schlaganalyse::ausschneiden(w, a, e, r, std::nullopt);  // `rest` samples
    bool frei = false;
    std::optional<double> anwenden;
    int64_t x = 0;
    // With a known tempo, shortening also needs a new tempo derived from the rest; failing that,
    // the whole-beat branch is tried. Without a known tempo the loop is shortened and no tempo is
    // applied.
    if (allein && kuerzen && Einstellungen::tempoAusSchleife.lesen() && (!tempo || tempo2)) {
        art = Art::kuerzen;
        frei = true;
        anwenden = tempo2;
    } else if (tempo && *tempo > 0.0) {
        // Samples per beat: 24000 at 48000 Hz and 120 BPM.
        const double schlag = 60.0 * r / *tempo;
        x = std::max<int64_t>(1, Zahl::gerundetSicher(static_cast<double>(rest) / schlag).value_or(1));
        const std::optional<int64_t> y = Zahl::gerundetSicher(static_cast<double>(x) * schlag);
        // Whole beats are used only if they shorten the loop by more than half a beat. With n =
        // 96000 and 24000 per beat the limit is 84000: a rest of 70000 rounds to 3 beats, 72000,
        // and passes; a rest of 86000 rounds to 4 beats, 96000, and the old length is kept.
        if (y && *y < n - ganz(0.5 * schlag)) {
            art = Art::schlaege;
            // Whole beats: the cut, cut off or filled with silence to y, and
            // faded out so the loop does not click at its end.
            neu.resize(static_cast<size_t>(*y), 0.0f);
            // The fade lasts 3 ms, but at least one sample and never longer than the loop.
            const int64_t f = std::min(*y, std::max<int64_t>(proben(0.003, r), *y > 0 ? 1 : 0));
            // Runs backwards from the end: the last sample is multiplied by 0, the one before it
            // by 1/f, and so on up to nearly 1.
            for (int64_t k = 0; k < f; ++k)
                neu[static_cast<size_t>(*y - 1 - k)] *= static_cast<float>(k) / static_cast<float>(f);
            frei = allein;
            if (frei) anwenden = tempo;
        }
    }
    // What followed the range has moved forward by d samples, and silence fills the gap at the
    // end.
    if (art == Art::laenge) neu.resize(static_cast<size_t>(n), 0.0f);

    // 11. How loud the deleted part was.
    const float spitze = Normalisierung::spitze(std::span<const float>(w).subspan(static_cast<size_t>(a), static_cast<size_t>(d)));
    // The floor keeps the logarithm finite: complete silence gives -120 dB.
    const double spitzeDb = 20.0 * std::log10(std::max(static_cast<double>(spitze), 0.000001));

    // 12.-16. The new loop in, its tempo, slices or alignment, the metronome.
    striche(spur, true);
    tonmaschine_->inhaltNeu(spur, neu, frei);
    if (frei && anwenden) {
        tonmaschine_->tempoAusSchleife(*anwenden);
        // Keeps the playing speed the user had set: a loop tempo of 130 with a factor of 1.1 plays
        // at 143 BPM. The tolerance skips the call when the factor is 1 apart from rounding.
        if (std::abs(faktor - 1.0) > 0.000000001) tonmaschine_->tempoSetzen(*anwenden * faktor, std::nullopt);
        setzen(bpm_, std::optional<double>(*anwenden * faktor), &AppModell::bpmGeaendert);
        tempoIstVorgabeSetzen(false);
    }
    if (spuren_[i].autoslice) {
        // The returned text is dropped, as this method writes its own status line at the end.
        spurSchneiden(spur, std::nullopt);
    } else if (Einstellungen::ausrichten.lesen()) {
        // The tempo is asked for again because the steps above may have changed it.
        if (const std::optional<double> t = Schlagwahl::tempo(*tonmaschine_, spur, bpm_)) {
            const std::optional<int64_t> um = Schlaganalyse::ausrichtung(neu, r, *t);
            if (um && *um != 0) tonmaschine_->ausrichten(spur, *um);
        }
    }
    tonmaschine_->metronomAnSchleifeLegen();

    // 17.-18. The sheet reloads; the old loop is the undo step.
    spurEinsaetze_.erase(spur);
    setzen(taktstrichNeu_, taktstrichNeu_ + 1, &AppModell::taktstrichNeuGeaendert);
    const double ms = static_cast<double>(d) / r * 1000.0;
    const double sekunden = static_cast<double>(neu.size()) / r;
    // Must come after spurSchneiden, which sets an undo step of its own that would otherwise
    // replace this one. It also moves the old samples away, so the peak had to be measured
    // earlier.
    letzterSchrittSetzen(
        Rueckgaengig{Rueckgaengig::Bereich{spur, std::make_shared<const std::vector<float>>(std::move(w)), frei, tempo, faktor}});

    // 19.-20. Log and status line.
    std::string detail;
    QString text = satz("Spur %1: %2").arg(spur + 1).arg(zahl("%.0f", ms));
    switch (art) {
        case Art::kuerzen:
            detail = "Schleife " + szahl("%.3f", sekunden) + " s, Tempo " + (tempo2 ? formatiert(*tempo2) : "—");
            text += satz(" ms gelöscht, Schleife jetzt %1 s").arg(zahl("%.2f", sekunden));
            // The status line names the tempo as heard, including the speed factor, while the log
            // has the loop's own tempo.
            if (tempo2) text += satz(", Tempo %1 BPM").arg(Modelltext::text(formatiert(*tempo2 * faktor)));
            break;
        case Art::schlaege:
            detail = std::to_string(x) + " Schläge, " + szahl("%.3f", sekunden) + " s, Tempo bleibt";
            text += satz(" ms gelöscht, Schleife jetzt %1 Schläge (%2 s), Tempo bleibt").arg(x).arg(zahl("%.2f", sekunden));
            break;
        case Art::laenge:
            detail = "Länge bleibt, hinten Stille";
            text += allein ? satz(" ms gelöscht, Tempo und Länge bleiben (hinten Stille)")
                           : satz(" ms gelöscht, Länge bleibt (hinten Stille, wegen der anderen Spuren)");
            break;
    }
    // -30 dB is an amplitude of about 0.032; a louder peak suggests that more than silence was
    // deleted.
    if (spitzeDb > -30.0) text += satz(" – der Bereich war nicht still (Spitze %1 dB)").arg(zahl("%.0f", spitzeDb));
    text += QStringLiteral(".");
    char zeile[512];
    std::snprintf(zeile, sizeof zeile, "Slice-Editor Spur %lld: %.0f ms gelöscht (%lld…%lld, Spitze %.0f dBFS), %s",
                  static_cast<long long>(spur + 1), ms, static_cast<long long>(a), static_cast<long long>(e), spitzeDb,
                  detail.c_str());
    protokoll(zeile);
    // Set last, so that a message from spurSchneiden, such as the missing tempo, does not remain
    // as the final word.
    meldungSetzen(text);
}

// The engine works out the tempo for the new beat count; if it returns none, the model stays
// unchanged. Otherwise each finished loop gets its lines checked and its slices renewed.
void AppModell::schlaegeJeRundeSetzen(int64_t schlaege) {
    const std::optional<double> t = tonmaschine_->schlaegeJeRunde(schlaege);
    if (!t) {
        meldungSetzen(
            satz("%1 Schläge je Runde gehen nicht (Tempo nur 30 bis 300 BPM, oder noch keine Hauptschleife).").arg(schlaege));
        return;
    }
    // Logged before bpm_ is overwritten, since the line also names the previous tempo.
    protokoll("Schläge je Runde: " + std::to_string(schlaege) + ", Tempo " + formatiert(*t) + " BPM, vorher " +
              (bpm_ ? formatiert(*bpm_) : std::string("—")));
    setzen(bpm_, t, &AppModell::bpmGeaendert);
    tempoIstVorgabeSetzen(false);
    const double rate = tonmaschine_->abtastrate();
    for (size_t i = 0; i < spuren_.size(); ++i) {
        const Spurzustand z = spuren_[i].zustand;
        if (z != Spurzustand::wiedergabe && z != Spurzustand::pause) continue;
        const auto spur = static_cast<int64_t>(i);
        // Own lines for another count of beats no longer fit.
        if (spuren_[i].taktstriche) {
            // Each track is checked against its own length and recorded tempo, not those of the
            // main loop. Without a recorded tempo its lines stay.
            if (const std::optional<double> eigenes = tonmaschine_->aufnahmeTempo(spur)) {
                const int64_t laenge = tonmaschine_->taktdaten(spur).laenge;
                if (static_cast<int64_t>(spuren_[i].taktstriche->size()) !=
                    Schlaganalyse::schlaegeJeRunde(laenge, rate, *eigenes))
                    spurFeld(spur, &SpurAnzeige::taktstriche, std::optional<std::vector<int64_t>>{});
            }
        }
        // Comes after the check above, because slicing reads the stored lines.
        if (spuren_[i].autoslice) spurSchneiden(spur, std::nullopt);
        else spurFeld(spur, &SpurAnzeige::strichAnzeige, std::vector<int64_t>{});
    }
    setzen(taktstrichNeu_, taktstrichNeu_ + 1, &AppModell::taktstrichNeuGeaendert);
    QString text = satz("Hauptschleife: %1 Schläge, Tempo %2 BPM.").arg(schlaege).arg(Modelltext::text(formatiert(*t)));
    // 6 beats leave a remainder of 2 and get the note; 8 beats do not.
    if (Zahl::modulo(schlaege, int64_t{4}) != 0)
        text += QStringLiteral(" ") + satz("Kein ganzer 4/4-Takt: die Eins des Metronoms wandert gegen den Schleifenanfang.");
    meldungSetzen(text);
}

// Offers beat counts for the unchanged loop length. The list is empty while the beats per round,
// the current tempo or the reference tempo are unknown.
std::vector<RundenWahl> AppModell::schlaegeJeRundeAuswahl() {
    std::vector<RundenWahl> wahl;
    const std::optional<double> c = tonmaschine_->schlaegeJeRunde();
    if (!c || !(*c > 0.0) || !bpm_) return wahl;
    const std::optional<double> ref = tonmaschine_->referenzTempo();
    if (!ref) return wahl;
    const double b = *bpm_;
    for (const int64_t n : {2, 3, 4, 6, 8, 12, 16, 24, 32}) {
        const double nn = static_cast<double>(n);
        // More beats in the same time mean a faster tempo: 120 BPM at 4 beats becomes 240 at 8.
        const double tempo = b * nn / *c;
        const double bezug = nn / *c * *ref;
        // The count in use is found with a tolerance, as c need not be whole. A choice is possible
        // only if both the playing and the reference tempo stay within 30 to 300: 16 beats in the
        // example above would need 480.
        wahl.push_back({n, tempo, std::abs(*c - nn) < 0.01, tempo >= 30.0 && tempo <= 300.0 && bezug >= 30.0 && bezug <= 300.0});
    }
    return wahl;
}
