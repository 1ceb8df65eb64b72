// Track commands: what the turntable tiles, knobs, keys and menu items do
// to one track. Each updates the track's published record at once and
// changes the engine through a host operation.

#include <QTimer>

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Normalisierung.h"

using Modelltext::satz;

namespace {

// Track indices start at 0 in the code but at 1 for the player, so index 0 is logged as "1".
std::string nummer(int64_t spur) { return std::to_string(spur + 1); }

// Volume and effect share are 0 ... 1 wherever they come from (a knob, a
// set file, a self-test); a value that is no number changes nothing.
std::optional<float> anteil(float wert) {
    // This test must come before the clamp: both comparisons inside std::clamp are false for NaN,
    // so it would pass through unchanged. Infinities need no test, they end at 0 or 1.
    if (std::isnan(wert)) return std::nullopt;
    return std::clamp(wert, 0.0f, 1.0f);
}

}  // namespace

// Delete wins over overdub when both modifiers are held, and both are handled before the running
// check. For a plain click the engine alone decides the next state; the model publishes what it
// returns and derives the follow-up steps from the pair of old and new state.
void AppModell::klick(int64_t spur, Zusatztasten modifikatoren) {
    pruefeSpur(spur);
    if (modifikatoren.enthaelt(Zusatztasten::loeschen())) {
        loeschen(spur);
        return;
    }
    if (modifikatoren.enthaelt(Zusatztasten::overdub())) {
        overdub(spur);
        return;
    }
    if (!laeuft_) return;
    const Spurzustand alt = spuren_[static_cast<size_t>(spur)].zustand;
    // Only an empty track needs the microphone, because a click on it asks for a recording. A
    // track in another state goes on to the engine without one.
    if (alt == Spurzustand::leer && mikrofonStatus_.art != Tonmaschine::Mikrofonstatus::Art::erlaubt) {
        meldungSetzen(satz("Ohne Mikrofon keine Aufnahme. Audio-Eingang in den Einstellungen unter „Audio“ wählen."));
        return;
    }
    const Spurzustand neu = tonmaschine_->klick(spur);
    protokoll("Klick Spur " + nummer(spur) + ": " + zustandsName(alt) + " → " + zustandsName(neu));
    spurFeld(spur, &SpurAnzeige::zustand, neu);
    // The picture follows the fifth track (index 4) only, and only when the click really changed
    // its state.
    if (spur == 4 && neu != alt) videoZustand(alt, neu);
    // A track resumed from pause takes the metronome along only if it is alone. If another loop is
    // playing, the metronome stays where it is. The clicked track is already published as playing
    // here, so the search has to leave it out.
    if (alt == Spurzustand::pause && neu == Spurzustand::wiedergabe && bpm_) {
        bool andereSpielt = false;
        for (const SpurAnzeige& s : spuren_)
            if (s.id != spur && s.zustand == Spurzustand::wiedergabe) andereSpielt = true;
        if (!andereSpielt) tonmaschine_->metronomAnSchleifeLegen();
    }
    meldungSetzen({});
}

// Toggles overdub, starting from the flag in the published record. Only switching on becomes an
// undo step; switching off leaves the last step as it was.
void AppModell::overdub(int64_t spur) {
    pruefeSpur(spur);
    const SpurAnzeige& s = spuren_[static_cast<size_t>(spur)];
    if (s.zustand != Spurzustand::wiedergabe) {
        meldungSetzen(satz("Overdub geht nur bei laufender Schleife."));
        return;
    }
    const bool war = s.overdub;
    tonmaschine_->overdub(spur, !war);
    // The record's flag follows with the next tick.
    if (!war) letzterSchrittSetzen(Rueckgaengig{Rueckgaengig::Overdub{spur}});
}

// The engine's answer decides only which sentence appears; the track's record is not touched here.
void AppModell::rueckgaengig(int64_t spur) {
    pruefeSpur(spur);
    if (tonmaschine_->rueckgaengig(spur))
        meldungSetzen(satz("Overdub auf Spur %1 zurückgenommen.").arg(spur + 1));
    else
        meldungSetzen(satz("Nichts zum Zurücknehmen auf Spur %1.").arg(spur + 1));
}

void AppModell::loeschen(int64_t spur) {
    pruefeSpur(spur);
    // The copy is moved into the undo step, never copied again.
    auto werte = std::make_shared<std::vector<float>>(std::move(tonmaschine_->abtastwerte(spur).werte));
    // Samples and settings are both taken before the engine clears the track, since the undo step
    // at the end is built from them.
    const SpurAnzeige vorher = spuren_[static_cast<size_t>(spur)];
    tonmaschine_->loeschen(spur);
    SpurAnzeige& s = spuren_[static_cast<size_t>(spur)];
    // One announcement covers all three fields, and a track that is already empty, without a ring
    // and at speed 1.0 announces nothing.
    if (s.zustand != Spurzustand::leer || !s.ring.isNull() || s.platte != 1.0) {
        s.zustand = Spurzustand::leer;
        s.ring = QImage();
        s.platte = 1.0;
        spurAngekuendigt(spur);
    }
    striche(spur, true);
    if (spur == 4 && video_) {
        setzen(video_, std::shared_ptr<const Videoplatte>(), &AppModell::videoGeaendert);
        videoAntrieb_.zuruecksetzen();
    }
    // Without samples there is nothing to bring back, so an earlier undo step survives deleting an
    // empty track. The record has still been reset by then.
    if (werte->empty()) return;
    letzterSchrittSetzen(Rueckgaengig{
        Rueckgaengig::Loeschen{spur, std::move(werte), vorher.lautstaerke, vorher.effektAnteil, vorher.effektArt}});
    meldungSetzen(satz("Spur %1 gelöscht. ⌘Z stellt sie wieder her.").arg(spur + 1));
}

// One button serves braking and starting again. The engine returns the trick state it has moved
// to, and the log line follows from that. Brake time and slip are read at each press, so a changed
// setting counts from the next press on.
void AppModell::bremsen(int64_t spur) {
    pruefeSpur(spur);
    if (spuren_[static_cast<size_t>(spur)].zustand != Spurzustand::wiedergabe) return;
    const double zeit = Einstellungen::bremsZeit.lesen();
    const Schleifenspur::Kunststueck k = tonmaschine_->bremsenTaste(spur, zeit, Einstellungen::slip.lesen());
    spurFeld(spur, &SpurAnzeige::kunststueck, k);
    using Art = Schleifenspur::Kunststueck::Art;
    switch (k.art) {
        case Art::bremsen: {
            char zeile[64];
            std::snprintf(zeile, sizeof zeile, "Bremsen Spur %lld (%.1f s)", static_cast<long long>(spur + 1), zeit);
            protokoll(zeile);
            break;
        }
        case Art::keins: protokoll("Spur " + nummer(spur) + " läuft aus dem Stand an"); break;
        case Art::wartetEins: protokoll("Spur " + nummer(spur) + " setzt auf der Eins wieder ein"); break;
        case Art::steht:
        case Art::backspin: break;
    }
}

void AppModell::backspin(int64_t spur) {
    pruefeSpur(spur);
    if (spuren_[static_cast<size_t>(spur)].zustand != Spurzustand::wiedergabe) return;
    tonmaschine_->backspin(spur, 0.6);
    // The next tick puts the engine's own trick state here.
    spurFeld(spur, &SpurAnzeige::kunststueck, Schleifenspur::Kunststueck::backspin(1, 1));
    protokoll("Backspin Spur " + nummer(spur));
}

void AppModell::scratch(int64_t spur, double umdrehungen, double sekunden) {
    pruefeSpur(spur);
    // Written as a negation so that NaN is turned away along with zero and negative times. The
    // length check below works the same way and also stops a track without a loop.
    if (!(sekunden > 0.0)) return;
    const double laenge = spuren_[static_cast<size_t>(spur)].sekunden;
    if (!(laenge > 0.0)) return;
    // One full turn stands for the whole loop. A quarter turn in 0.5 s on a loop of 8 s gives 0.25
    // * 8 / 0.5 = 4, and turning backwards gives a negative rate.
    const double rate = umdrehungen * laenge / sekunden;
    if (!std::isfinite(rate)) return;  // the track limits the rate, but a non-number must not get there
    tonmaschine_->scratch(spur, rate);
}

void AppModell::plattenFaktor(int64_t spur, double faktor) {
    pruefeSpur(spur);
    if (!std::isfinite(faktor) || faktor <= 0.0) return;  // only the speed buttons' factors make sense
    spurFeld(spur, &SpurAnzeige::platte, faktor);
    tonmaschine_->plattenFaktor(spur, faktor, Einstellungen::slip.lesen());
    // The word is for the log only; the engine gets the exact factor. 1.35 reads as 45, 0.5 as ½,
    // and everything from 0.75 to 1.2 as 33.
    const char* wort = faktor > 1.2 ? "45" : faktor < 0.75 ? "½" : "33";
    protokoll("Spur " + nummer(spur) + ": Platte " + wort);
}

void AppModell::tempoFaktor(int64_t spur, double faktor) {
    pruefeSpur(spur);
    // In this order, so a value that is no number becomes 1.12.
    double f = faktor < 1.12 ? faktor : 1.12;
    if (std::isnan(faktor)) f = 1.12;
    // Together with the upper limit this keeps the factor within 0.88 ... 1.12: 1.3 becomes 1.12
    // and 0.5 becomes 0.88. Record and engine get the same limited value.
    f = f > 0.88 ? f : 0.88;
    spurFeld(spur, &SpurAnzeige::tempoFaktor, f);
    tonmaschine_->tempoFaktorSetzen(spur, f);
}

void AppModell::tempoSchieberLos(int64_t spur) {
    pruefeSpur(spur);
    const SpurAnzeige& s = spuren_[static_cast<size_t>(spur)];
    // Comparing with exactly 1.0 works because tempoFaktor stores values inside its limits
    // unchanged. The slider's last value must therefore be set before this is called.
    if (s.tempoFaktor != 1.0 || !Einstellungen::slip.lesen() || s.zustand != Spurzustand::wiedergabe) return;
    const int64_t eine[] = {spur};
    tonmaschine_->inDenTakt(eine);
}

void AppModell::lautstaerke(int64_t spur, float wert) {
    pruefeSpur(spur);
    const std::optional<float> w = anteil(wert);
    if (!w) return;
    spurFeld(spur, &SpurAnzeige::lautstaerke, *w);
    tonmaschine_->lautstaerkeSetzen(spur, *w);
    // One log line per knob drag: 0.4 s after its last change.
    auto& zeitgeber = lautstaerkeProtokoll_[spur];
    // The map hands out an empty pointer at a track's first change; the timer made then is reused
    // for all later ones.
    if (!zeitgeber) {
        zeitgeber = std::make_unique<QTimer>();
        zeitgeber->setSingleShot(true);
        zeitgeber->setInterval(400);
    }
    // Without this, each change would add another connection, and one timeout would log every
    // value of the drag. Starting a running timer begins its interval again: changes at 0, 100 and
    // 300 ms give one line at 700 ms, with the last value.
    zeitgeber->disconnect();
    connect(zeitgeber.get(), &QTimer::timeout, this, [this, spur, v = *w] {
        char zeile[64];
        std::snprintf(zeile, sizeof zeile, "Lautstärke Spur %lld: %.0f", static_cast<long long>(spur + 1),
                      static_cast<double>(v) * 100.0);
        protokoll(zeile);
    });
    zeitgeber->start();
}

void AppModell::effektAnteil(int64_t spur, float wert) {
    pruefeSpur(spur);
    const std::optional<float> w = anteil(wert);
    if (!w) return;
    spurFeld(spur, &SpurAnzeige::effektAnteil, *w);
    tonmaschine_->effektAnteilSetzen(spur, *w);
}

void AppModell::effektArt(int64_t spur, EffektArt art) {
    pruefeSpur(spur);
    spurFeld(spur, &SpurAnzeige::effektArt, art);
    tonmaschine_->effektArtSetzen(spur, art);
}

void AppModell::filterSetzen(int64_t spur, float wert) {
    pruefeSpur(spur);
    if (std::isnan(wert)) return;
    spurFeld(spur, &SpurAnzeige::filter, wert);
    // Maps the knob's 0 ... 1 to -1 ... 1 with the middle at zero: 0.5 becomes 0, 0.35 becomes
    // -0.3. Only NaN is stopped here; setLaden clamps its value before calling.
    tonmaschine_->filter(spur, static_cast<double>(wert) * 2.0 - 1.0);
}

void AppModell::normalisierenSetzen(int64_t spur, bool an) {
    pruefeSpur(spur);
    spurFeld(spur, &SpurAnzeige::normalisieren, an);
    const Spurzustand z = spuren_[static_cast<size_t>(spur)].zustand;
    // Switching on works at once on a loop that is playing or paused; in other states only the
    // flag is stored. Switching off changes nothing but the flag.
    if (an && (z == Spurzustand::wiedergabe || z == Spurzustand::pause)) spurNormalisieren(spur);
}

void AppModell::spurNormalisieren(int64_t spur) {
    const std::optional<Tonmaschine::Normalisiert> n = tonmaschine_->normalisieren(spur);
    if (!n) return;
    // The switch always answers, also when the loop is already at the target.
    char db[32];
    // The plus in the format prints the sign for gains too, so a loop that needed no change still
    // gets a readable answer.
    std::snprintf(db, sizeof db, "%+.1f", static_cast<double>(Normalisierung::dezibel(n->faktor)));
    meldungSetzen(satz("Spur %1 normalisiert (%2 dB).").arg(spur + 1).arg(QString::fromLatin1(db)));
}

void AppModell::alleSpielen() {
    // True means the engine started the turntables, false that it stopped them. The metronome is
    // laid on the loop only after a start, and only if there is a tempo.
    if (tonmaschine_->alleSpielenOderAnhalten()) {
        if (bpm_) tonmaschine_->metronomAnSchleifeLegen();
        protokoll("Alle Teller gestartet");
    } else {
        protokoll("Alle Teller angehalten");
    }
}
