// Autoslice: slicing a loop onto the beat grid, and re-slicing after a
// change of the autoslice settings.

#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Quantisierung.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"
#include "Tonprotokoll.h"
#include "WavDatei.h"

using Modelltext::satz;

namespace {

// A track that is recording does not count; only a finished loop, playing or paused, can be
// sliced.
bool hatInhalt(Spurzustand z) { return z == Spurzustand::wiedergabe || z == Spurzustand::pause; }

// The diagnostic copy of a sliced loop, written on a pool thread that owns
// the samples and touches nothing else; a failing write is of no concern.
void diagnoseSchreiben(std::shared_ptr<const std::vector<float>> werte, double abtastrate, int64_t spur) {
    // The path is built on the calling thread, so the pool thread needs no shared state for it.
    // The name depends on the track alone: a later slicing of track 1 writes to
    // autoslice-spur1.wav again.
    const std::filesystem::path ziel = Tonprotokoll::ordner() / ("autoslice-spur" + std::to_string(spur + 1) + ".wav");
    // Priority -1 queues the write behind pool work of the default priority 0.
    QThreadPool::globalInstance()->start(
        [werte = std::move(werte), abtastrate, ziel] {
            // An exception must not leave the function a pool thread runs, since nobody there
            // could handle it.
            try {
                WavDatei::schreibe(*werte, abtastrate, ziel);
            } catch (...) {
            }
        },
        -1);
}

}  // namespace

// Stores the switch first, then acts on it. Switching on slices a finished loop at once; switching
// off only has to drop the plan, because spurSchneiden hands the engine a plan and leaves the
// samples as they are.
void AppModell::autosliceSetzen(int64_t spur, bool an) {
    pruefeSpur(spur);
    spurFeld(spur, &SpurAnzeige::autoslice, an);
    protokoll("Autoslice Spur " + std::to_string(spur + 1) + (an ? " an" : " aus"));
    const auto i = static_cast<size_t>(spur);
    if (an) {
        // A track without a loop only remembers the switch.
        if (!hatInhalt(spuren_[i].zustand)) return;
        // A returned text, be it success or too few beats, is shown here with the track number.
        // With no tempo spurSchneiden has already set its own message and returns nothing.
        if (const std::optional<QString> r = spurSchneiden(spur, std::nullopt))
            meldungSetzen(satz("Spur %1: %2.").arg(spur + 1).arg(*r));
        return;
    }
    // Without a plan there is nothing to take back, so the status line and the undo step stay as
    // they are.
    if (!tonmaschine_->schnittplanAnzahl(spur)) return;
    tonmaschine_->schnittplanSetzen(spur, std::nullopt);
    spurFeld(spur, &SpurAnzeige::strichAnzeige, std::vector<int64_t>{});
    // The slice is gone, so is its undo.
    if (letzterSchritt_ && std::holds_alternative<Rueckgaengig::Geschnitten>(letzterSchritt_->fall) &&
        letzterSchritt_->spur() == spur)
        letzterSchrittSetzen(std::nullopt);
    meldungSetzen(satz("Spur %1: Autoslice aus, Spur spielt wie aufgenommen.").arg(spur + 1));
}

// Slices one track: tempo, sample copy, onsets, quantisation, then plan, undo step and log. The
// onsets come from the caller or, without any, from a fresh detection. The result is a text for
// the caller to show or drop, both on success and when too few beats were found; it is empty when
// no slicing was tried.
std::optional<QString> AppModell::spurSchneiden(int64_t spur, std::optional<std::span<const Einsatz>> gegeben) {
    pruefeSpur(spur);
    const std::optional<double> tempo = Schlagwahl::tempo(*tonmaschine_, spur, bpm_);
    if (!tempo) {
        meldungSetzen(satz("Autoslice braucht ein Tempo (Tap, BPM-Feld oder Schnalzen)."));
        return std::nullopt;
    }
    // These two values only feed the log line below; autosliceQuantisierung reads the same
    // settings itself.
    const int64_t einrasten = Schlagwahl::einrasten();
    const int64_t raster = Einstellungen::autosliceRaster.lesen();
    const double rate = tonmaschine_->abtastrate();
    // A copy taken in pieces: the track plays on while it is read.
    auto werte = std::make_shared<std::vector<float>>(std::move(tonmaschine_->abtastwerte(spur).werte));
    const auto n = static_cast<int64_t>(werte->size());

    std::vector<Einsatz> einsaetze;
    if (gegeben) {
        // Onsets from the sheet's copy: any beyond a loop that got shorter
        // since are dropped.
        einsaetze.reserve(gegeben->size());
        // Valid positions run from 0 to n - 1: in a loop of 96000 samples an onset at 96000 is
        // dropped.
        for (const Einsatz& e : *gegeben)
            if (e.position >= 0 && e.position < n) einsaetze.push_back(e);
    } else {
        einsaetze = Schlaganalyse::einsaetze(*werte, rate, Schlagwahl::feinheit());
    }
    // This also puts the beat lines and their length on display, even if no plan comes out of it.
    auto ergebnis = autosliceQuantisierung(spur, *werte, einsaetze, *tempo);
    // Handing over the samples must wait until the quantisation has read them. The write comes
    // before the check for a plan, so a loop with too few clear beats leaves its copy as well.
    if (!gegeben) diagnoseSchreiben(std::move(werte), rate, spur);
    if (!ergebnis) return std::nullopt;
    Schlaganalyse::Quantisierung& q = ergebnis->first;
    const bool eigene = !ergebnis->second.empty();

    const std::string nummer = std::to_string(spur + 1);
    if (!q.plan) {
        // Takes down the lines that autosliceQuantisierung has just put up, as no slice belongs to
        // them.
        spurFeld(spur, &SpurAnzeige::strichAnzeige, std::vector<int64_t>{});
        protokoll("Autoslice Spur " + nummer + ": nur " + std::to_string(q.erkannt) + " Schläge erkannt");
        return satz("zu wenig klare Schläge für Autoslice");
    }
    const int64_t stuecke = q.plan->anzahl();
    tonmaschine_->schnittplanSetzen(spur, q.plan);
    // The step needs only the track number, since slicing changed no samples.
    letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Geschnitten{spur}});
    char zeile[512];
    // The settings count parts of a beat and are logged as parts of a whole note, so a value of 4
    // appears as 1/16.
    std::snprintf(zeile, sizeof zeile,
                  ": %lld Stücke (%lld Schläge, %lld Zwischenschnitte 1/%lld), %lld Schläge verschoben, im Mittel "
                  "%.0f ms, Einrasten 1/%lld bei %s BPM, Schlag auf %lld von %lld Rasterpunkten, Empfindlichkeit %.2f",
                  static_cast<long long>(stuecke), static_cast<long long>(q.erkannt),
                  static_cast<long long>(q.rasterStuecke), static_cast<long long>(4 * raster),
                  static_cast<long long>(q.verschoben), q.mittlereKorrekturMs, static_cast<long long>(4 * einrasten),
                  formatiert(*tempo).c_str(), static_cast<long long>(q.rasterMitSchlag),
                  static_cast<long long>(q.rasterPunkte), Einstellungen::autosliceEmpfindlichkeit.lesen());
    protokoll("Autoslice Spur " + nummer + (eigene ? " (eigene Taktstriche)" : "") + zeile);
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.0f", q.mittlereKorrekturMs);
    return satz("Autoslice: %1 Stücke (%2 Schläge), %3 aufs Raster (im Mittel %4 ms), folgen jedem Tempo")
        .arg(stuecke)
        .arg(q.erkannt)
        .arg(q.verschoben)
        .arg(QString::fromLatin1(ms));
}

// Quantises without touching the engine's plan; the caller decides what to do with the result. The
// second part of the pair holds the player's own lines if they were used and is empty otherwise.
std::optional<std::pair<Schlaganalyse::Quantisierung, std::vector<int64_t>>> AppModell::autosliceQuantisierung(
    int64_t spur, std::span<const float> werte, std::span<const Einsatz> einsaetze, double bpm) {
    pruefeSpur(spur);
    const int64_t einrasten = Schlagwahl::einrasten();
    const double rate = tonmaschine_->abtastrate();
    const auto n = static_cast<int64_t>(werte.size());
    // The player's own lines count only while they fit this loop; otherwise
    // they are left stored but not used.
    std::vector<int64_t> eigene;
    // Own lines need one entry per beat of this loop at this tempo: four stored lines are passed
    // over when the loop now counts eight beats.
    if (const auto& t = spuren_[static_cast<size_t>(spur)].taktstriche;
        t && static_cast<int64_t>(t->size()) == Schlaganalyse::schlaegeJeRunde(n, rate, bpm) &&
        Schlaganalyse::taktstricheGueltig(*t, n))
        eigene = *t;
    // The span points into eigene, which therefore must stay in place until this call is done.
    Schlaganalyse::Quantisierung q = Schlaganalyse::quantisieren(
        werte, rate, bpm, einrasten, 0.5, Schlagwahl::feinheit(), Einstellungen::autosliceZwischenschnitte.lesen(),
        Einstellungen::autosliceRaster.lesen(), einsaetze,
        eigene.empty() ? std::nullopt : std::optional<std::span<const int64_t>>(eigene), true);
    // Shows the lines that were really used, or a proposal made from the onsets. It copies eigene,
    // so it has to come before the move in the return.
    spurFeld(spur, &SpurAnzeige::strichAnzeige,
             eigene.empty() ? Schlaganalyse::taktstricheVorschlag(einsaetze, n, rate, bpm, einrasten) : eigene);
    spurFeld(spur, &SpurAnzeige::strichLaenge, n);
    return std::pair{std::move(q), std::move(eigene)};
}

// Collects quick changes into one pass: calls at 0, 100 and 200 ms lead to a single re-slice at
// about 500 ms.
void AppModell::autosliceNeu() {
    if (!neuSchneiden_) {
        // Owned by the model, so it never fires into a model that is gone.
        neuSchneiden_ = std::make_unique<QTimer>();
        neuSchneiden_->setSingleShot(true);
        neuSchneiden_->setInterval(300);
        connect(neuSchneiden_.get(), &QTimer::timeout, this, [this] { autosliceJetztNeu(); });
    }
    // Restarting moves a pending pass to 0.3 s after this change.
    neuSchneiden_->start();
}

void AppModell::autosliceJetztNeu() {
    for (size_t i = 0; i < spuren_.size(); ++i) {
        // Skips tracks that only remember the switch, as autosliceSetzen does.
        if (!spuren_[i].autoslice || !hatInhalt(spuren_[i].zustand)) continue;
        const auto spur = static_cast<int64_t>(i);
        // No onsets are passed on, so they are detected again with the settings as they are now.
        if (const std::optional<QString> r = spurSchneiden(spur, std::nullopt))
            meldungSetzen(satz("Spur %1: %2.").arg(spur + 1).arg(*r));
    }
}
