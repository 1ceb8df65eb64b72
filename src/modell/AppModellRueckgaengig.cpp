// One-step undo: the menu title and taking the stored step back. A step is
// gone once taken, whether or not it could be carried out.

#include "AppModell.h"
#include "ModellTexte.h"
#include "Schlagraster.h"
#include "Schlagwahl.h"

using Modelltext::satz;

namespace {

// Inherits the call operators of several lambdas into one overload set, so std::visit picks the
// branch by the type of the stored alternative. An alternative that no lambda accepts fails to
// compile.
template <class... F>
struct Faelle : F... {
    using F::operator()...;
};
// Lets Faelle{...} deduce its bases from the lambdas, whose closure types cannot be written out.
template <class... F>
Faelle(F...) -> Faelle<F...>;

}  // namespace

// A new kind of step needs a lambda both here and in widerrufen(), as both visit the same variant.
QString AppModell::rueckgaengigText() const {
    if (!letzterSchritt_) return satz("Widerrufen");
    using R = Rueckgaengig;
    // Tracks count from 0 in the model and from 1 in texts: track 0 reads "Spur 1".
    const QString n = QString::number(letzterSchritt_->spur() + 1);
    return std::visit(Faelle{
                          [&](const R::Overdub&) { return satz("Overdub Spur %1 widerrufen").arg(n); },
                          [&](const R::Loeschen&) { return satz("Löschen Spur %1 widerrufen").arg(n); },
                          [&](const R::Geschnitten&) { return satz("Autoslice Spur %1 widerrufen").arg(n); },
                          [&](const R::Gedreht&) { return satz("Eins Spur %1 widerrufen").arg(n); },
                          [&](const R::Bereich&) { return satz("Löschen im Slice-Editor Spur %1 widerrufen").arg(n); },
                          [&](const R::Ersetzt&) { return satz("Platte laden Spur %1 widerrufen").arg(n); },
                      },
                      letzterSchritt_->fall);
}

void AppModell::widerrufen() {
    if (!letzterSchritt_) return;
    // Moving out of the optional leaves it engaged, so it is cleared separately. The local copy
    // keeps the stored samples and settings alive for the branches below, which read them by
    // reference.
    const Rueckgaengig schritt = std::move(*letzterSchritt_);
    letzterSchrittSetzen(std::nullopt);
    using R = Rueckgaengig;
    const int64_t spur = schritt.spur();
    pruefeSpur(spur);
    const auto i = static_cast<size_t>(spur);
    const std::string nummer = std::to_string(spur + 1);
    std::visit(
        Faelle{
            [&](const R::Overdub&) { rueckgaengig(spur); },
            [&](const R::Loeschen& f) {
                // Loading would replace whatever was recorded or loaded into the track since, so
                // only an empty track gets its old loop back.
                if (spuren_[i].zustand != Spurzustand::leer) {
                    meldungSetzen(satz("Spur %1 ist inzwischen belegt, Löschen nicht widerrufen.").arg(spur + 1));
                    return;
                }
                tonmaschine_->laden(spur, *f.werte, false);
                lautstaerke(spur, f.lautstaerke);
                effektAnteil(spur, f.effektAnteil);
                effektArt(spur, f.effektArt);
                spurFeld(spur, &SpurAnzeige::zustand, Spurzustand::wiedergabe);
                meldungSetzen(satz("Spur %1 wiederhergestellt.").arg(spur + 1));
            },
            [&](const R::Geschnitten&) {
                SpurAnzeige& s = spuren_[i];
                // Announced only if something on display changes; the engine's slice plan is
                // removed either way.
                if (s.autoslice || !s.strichAnzeige.empty()) {
                    s.autoslice = false;
                    s.strichAnzeige.clear();
                    spurAngekuendigt(spur);
                }
                tonmaschine_->schnittplanSetzen(spur, std::nullopt);
                protokoll("Autoslice Spur " + nummer + " widerrufen");
                meldungSetzen(satz("Spur %1: Autoslice zurückgenommen.").arg(spur + 1));
            },
            [&](const R::Gedreht& f) {
                // Rotated back from a copy taken in pieces; the swap goes in
                // only while the loop is still that copy's version.
                const double rate = tonmaschine_->abtastrate();
                // Each attempt starts from a fresh copy, since a refused swap leaves the old one,
                // and the onsets found in it, out of date.
                for (int versuch = 0; versuch < 3; ++versuch) {
                    Tonmaschine::Inhalt k = tonmaschine_->abtastwerte(spur);
                    if (k.werte.empty()) return;
                    const std::vector<Einsatz> einsaetze =
                        Schlaganalyse::einsaetze(k.werte, rate, Schlagwahl::feinheit());
                    const auto laenge = static_cast<int64_t>(k.werte.size());
                    // The onsets turn by the same amount as the samples: with f.um = 1000 both get
                    // -1000. The bar lines are not turned back but taken from the stored
                    // f.stricheVorher.
                    const std::vector<Einsatz> zurueck = Schlaganalyse::einsaetzeGedreht(einsaetze, -f.um, laenge);
                    const Tonmaschine::Drehung d = inhaltDrehen(spur, k.werte, -f.um, f.stricheVorher, zurueck,
                                                                -f.stellungUm, k.stetig ? k.fassung : -1);
                    if (!d.gesetzt) continue;
                    protokoll("Eins Spur " + nummer + " widerrufen");
                    meldungSetzen(satz("Spur %1: Eins zurückgenommen.").arg(spur + 1));
                    return;
                }
                protokoll("Eins Spur " + nummer + ": Schleife ändert sich laufend, nicht widerrufen");
            },
            [&](const R::Bereich& f) {
                const Spurzustand z = spuren_[i].zustand;
                // Only a playing or paused loop is replaced; in any other state the step lapses
                // without a message.
                if (z != Spurzustand::wiedergabe && z != Spurzustand::pause) return;
                striche(spur, true);
                tonmaschine_->inhaltNeu(spur, *f.werte, f.frei);
                // The stored tempo goes in first, then its factor: with 120 and 1.5
                // tempoAusSchleife() gets 120, while tempoSetzen() and bpm_ get 180. At factor 1
                // the second call is skipped.
                if (f.frei && f.tempo) {
                    tonmaschine_->tempoAusSchleife(*f.tempo);
                    const double tempo = *f.tempo * f.faktor;
                    if (std::abs(f.faktor - 1.0) > 1e-9) tonmaschine_->tempoSetzen(tempo, std::nullopt);
                    setzen(bpm_, std::optional<double>(tempo), &AppModell::bpmGeaendert);
                    // Once this mark is cleared, nachAufnahme() no longer treats the tempo as a
                    // preset that a first loop may replace.
                    tempoIstVorgabeSetzen(false);
                }
                // The restored samples are cut anew before the metronome is laid on the loop, the
                // same order as in nachAufnahme().
                if (spuren_[i].autoslice) spurSchneiden(spur, std::nullopt);
                tonmaschine_->metronomAnSchleifeLegen();
                // These onsets belong to the content just replaced; ringBerechnen() enters new
                // ones when its result arrives.
                spurEinsaetze_.erase(spur);
                // A counter gives a new value on every undo, where a flag already set would show
                // no change.
                setzen(taktstrichNeu_, taktstrichNeu_ + 1, &AppModell::taktstrichNeuGeaendert);
                protokoll("Löschen im Slice-Editor Spur " + nummer + " widerrufen");
                meldungSetzen(satz("Spur %1: Löschen zurückgenommen.").arg(spur + 1));
            },
            [&](const R::Ersetzt& f) {
                const Spurzustand z = spuren_[i].zustand;
                // A track that is waiting or recording keeps what it is doing.
                if (z == Spurzustand::wartet || z == Spurzustand::aufnahme) return;
                tonmaschine_->laden(spur, *f.werte, false);
                spurFeld(spur, &SpurAnzeige::zustand, Spurzustand::wiedergabe);
                spurFeld(spur, &SpurAnzeige::platte, 1.0);
                striche(spur, true);
                // Without a stored video state the present video stays and its drive is not reset.
                if (f.video) {
                    setzen(video_, *f.video, &AppModell::videoGeaendert);
                    videoAntrieb_.zuruecksetzen();
                }
                meldungSetzen(satz("Spur %1: vorige Schleife wieder da.").arg(spur + 1));
            },
        },
        schritt.fall);
}
