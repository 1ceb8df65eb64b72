// Three callback-style drivers on a drum loop in turntable 1: autoslice
// (VINDORA_AUTOSLICETEST), the downbeat operations (VINDORA_EINSTEST) and
// the range deletion of the bar-line sheet (VINDORA_STILLETEST). Each
// records how the loop lies against the metronome after every stage; none
// judges.

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Schlaganalyse.h"
#include "Schlagraster.h"
#include "Selbsttest.h"
#include "TaktstrichAnsicht.h"

namespace Selbsttest {

namespace {

using Schlaganalyse::Taktvergleich;

// Written for an offset or a spread that could not be measured. A missing beat count is written as
// 0 instead.
constexpr int64_t kFehlt = 99999;

// Looks for the onsets in what the track plays, not in its stored samples, so the effect of a
// slice plan is included.
std::vector<Einsatz> einsaetzeVon(Tonmaschine& ton, int64_t spur, double sr) {
    return Schlaganalyse::einsaetze(ton.gespielteWerte(spur), sr, Schlaganalyse::Feinheit::standard);
}

// Where `einsaetze` fall against the metronome as track `spur` plays now.
std::optional<Taktvergleich> takt(Tonmaschine& ton, int64_t spur, std::span<const Einsatz> einsaetze, double sr,
                                  int64_t raster) {
    // Position, rate and clock come from a single call and not from separate reads, between which
    // the track would move on. The onsets are passed in, so a caller can measure the same set
    // again at a later moment.
    const Tonmaschine::Taktdaten td = ton.taktdaten(spur);
    return Schlaganalyse::taktvergleich(einsaetze, td.laenge, td.stellung, td.rate, td.zaehler, td.phase,
                                        td.schlagLaenge, sr, raster);
}

Wert versatzWert(const std::optional<Taktvergleich>& v) { return v ? Wert(v->versatzMs) : Wert(kFehlt); }
Wert streuung(const std::optional<Taktvergleich>& v) { return v ? Wert(v->streuungMs) : Wert(kFehlt); }
Wert schlaege(const std::optional<Taktvergleich>& v) { return v ? Wert(v->schlaegeJeRunde) : Wert(int64_t{0}); }

// The global offset against the sixteenth grid at 120 BPM, in ms.
double globalVersatzMs(std::span<const float> werte, double sr) {
    // The offset comes in samples. A missing one passes through the same conversion, so at 48000
    // Hz it reads 99999 / 48000 * 1000, about 2083.3, and not 99999.
    const auto v = Schlaganalyse::ausrichtung(werte, sr, 120.0);
    return (v ? static_cast<double>(*v) : static_cast<double>(kFehlt)) / sr * 1000.0;
}

// -1 stands for no tempo.
double selbsttestSchnittBpm(const AppModell& m) { return m.bpm().value_or(-1.0); }
std::string selbsttestSchnittMeldung(const AppModell& m) { return m.meldung().toStdString(); }
std::string rueckgaengig(const AppModell& m) { return m.rueckgaengigText().toStdString(); }

// Seconds of track 0's samples.
double laenge(Tonmaschine& ton, double sr) { return static_cast<double>(ton.abtastwerte(0).werte.size()) / sr; }

// --- Autoslice

// What the steps of an autoslice or downbeat run share.
struct Schnittlauf {
    // The timers' shared pointers keep the run alive but not the model, which must outlive the
    // last stage.
    AppModell& m;
    std::filesystem::path datei;
    double sr = 0.0;
    std::vector<Einsatz> einsaetze;  // autoslice: the played loop's, from the step at 150 BPM
    std::vector<float> vorher;       // downbeat: the samples before the first change
    // Filled stage by stage and written only by the last one, autosliceEnde or einsZweiteSpur; a
    // run that ends earlier leaves no result.
    Ergebnis e;
};
using SelbsttestSchnittLauf = std::shared_ptr<Schnittlauf>;

void autosliceEnde(SelbsttestSchnittLauf l) {
    Tonmaschine& ton = l->m.tonmaschine();
    // Measured before autoslice is switched off, since the stored onsets belong to the sliced
    // loop.
    const auto v = takt(ton, 0, l->einsaetze, l->sr, 4);
    l->e["taktVersatzNachScratchMs"] = versatzWert(v);
    l->e["taktStreuungNachScratchMs"] = streuung(v);
    // autosliceBei150 switched slip on for the hand; this puts back the value from the settings.
    ton.slipSetzen(Einstellungen::slip.lesen());
    l->m.autosliceSetzen(0, false);
    l->e["planNachAus"] = ton.schnittplanAnzahl(0).has_value();
    l->e["meldungNachAus"] = selbsttestSchnittMeldung(l->m);
    schreibe(l->e, l->datei);
}

// The hand: pulls the record back at 1.3 times speed for 8 steps, holds it
// for 8, then lets go.
void hand(SelbsttestSchnittLauf l, int zaehler) {
    Tonmaschine& ton = l->m.tonmaschine();
    // The calls come 25 ms apart. Counts 0 to 7 pull back, for about 200 ms in all, and counts 8
    // to 15 hold the record still.
    ton.scratch(0, zaehler < 8 ? -1.3 : 0.0);
    ++zaehler;
    // The call that came in with 15 has just sent its last hold and now counts 16, so it lets go
    // at once. The measurement waits another 0.5 s for the track to run freely again.
    if (zaehler > 15) {
        ton.scratchEnde(0);
        spaeter(0.5, [l] { autosliceEnde(l); });
        return;
    }
    spaeter(0.025, [l, zaehler] { hand(l, zaehler); });
}

void autosliceBei150(SelbsttestSchnittLauf l) {
    Tonmaschine& ton = l->m.tonmaschine();
    l->e["rateBei150"] = ton.taktdaten(0).rate;
    // Kept in the run: the measurements after the pause and after the scratch use these same
    // onsets, so what changes between them is the track's position and not the onset detection.
    l->einsaetze = einsaetzeVon(ton, 0, l->sr);
    // Raster 2 is used here and at 120 BPM, raster 4 after the pause and the scratch; compare
    // values within a pair.
    const auto v = takt(ton, 0, l->einsaetze, l->sr, 2);
    l->e["taktVersatzBei150Ms"] = versatzWert(v);
    l->e["taktStreuungBei150Ms"] = streuung(v);
    l->e["schlaegeJeRunde"] = schlaege(v);
    l->e["planStuecke"] = ton.schnittplanAnzahl(0).value_or(0);
    l->m.klick(0);  // pause
    // At 150 BPM a beat lasts 60 / 150 = 0.4 s, so 0.37 s is not a whole number of beats. A loop
    // that merely went on from where it stopped would come back beside the metronome.
    spaeter(0.37, [l] {
        l->m.klick(0);  // on again, from the engine clock
        spaeter(0.6, [l] {
            Tonmaschine& t = l->m.tonmaschine();
            const auto nachPause = takt(t, 0, l->einsaetze, l->sr, 4);
            l->e["taktVersatzNachPauseMs"] = versatzWert(nachPause);
            l->e["taktStreuungNachPauseMs"] = streuung(nachPause);
            t.slipSetzen(true);
            hand(l, 0);
        });
    });
}

void autosliceNachAufnahme(SelbsttestSchnittLauf l) {
    Tonmaschine& ton = l->m.tonmaschine();
    const std::vector<float> gespielt = ton.gespielteWerte(0);
    l->e["meldung"] = selbsttestSchnittMeldung(l->m);
    // The offset left in what is played, next to that of the stored samples below: the difference
    // is what slicing has moved.
    l->e["restVersatzMs"] = globalVersatzMs(gespielt, l->sr);
    l->e["originalVersatzMs"] = globalVersatzMs(ton.abtastwerte(0).werte, l->sr);
    l->e["widerrufenText"] = rueckgaengig(l->m);
    // Local to this step; the onsets kept in the run are taken later, at 150 BPM.
    const std::vector<Einsatz> einsaetze =
        Schlaganalyse::einsaetze(gespielt, l->sr, Schlaganalyse::Feinheit::standard);
    l->e["taktVersatzBei120Ms"] = versatzWert(takt(ton, 0, einsaetze, l->sr, 2));
    l->m.bpmSetzen(150.0, "Selbsttest");
    spaeter(2.0, [l] { autosliceBei150(l); });
}

// Records the drum loop, `versatz` seconds late, into track 0 with
// autoslice on, and goes on with `weiter` a second later.
void aufnehmenDann(AppModell& m, std::filesystem::path datei, double versatz, void (*weiter)(SelbsttestSchnittLauf)) {
    // All of the setup runs inside the timer, so nothing in the model changes before then.
    // Autoslice has to be on before the recording comes in, and the second's wait before `weiter`
    // leaves time for the tick that does the slicing.
    spaeter(kSchnittVerzoegerung, [&m, datei = std::move(datei), versatz, weiter] {
        Tonmaschine& ton = m.tonmaschine();
        const double sr = ton.abtastrate();
        m.bpmSetzen(120.0, "Selbsttest");
        // Recording starts at once instead of on the beat; left so.
        ton.quantisierenSetzen(false);
        // The model's next tick cuts the finished recording into slices.
        m.autosliceSetzen(0, true);
        ton.aufnahmeSimulieren(0, synthSchlagzeug(120.0, 2, sr, versatz));
        auto l = std::make_shared<Schnittlauf>(Schnittlauf{m, datei, sr, {}, {}, {}});
        spaeter(1.0, [l, weiter] { weiter(l); });
    });
}

// --- Downbeat

using Eins = SelbsttestSchnittLauf;

// Records one stage under the key prefix `p`, so that stages do not overwrite each other:
// "mitPlan" gives mitPlanVersatzMs and so on. The onsets are found anew each time, because the
// steps between may have changed what is played.
void messen(Schnittlauf& l, const std::string& p) {
    Tonmaschine& ton = l.m.tonmaschine();
    const Tonmaschine::Taktdaten td = ton.taktdaten(0);
    const std::vector<Einsatz> einsaetze = einsaetzeVon(ton, 0, l.sr);
    const auto v = Schlaganalyse::taktvergleich(einsaetze, td.laenge, td.stellung, td.rate, td.zaehler, td.phase,
                                                td.schlagLaenge, l.sr, 4);
    const double laenge = static_cast<double>(td.laenge);
    double mitte = 0.0;  // where the loop would be with its start on the metronome's beat 0
    if (td.laenge >= 1 && td.rate > 0.0) {
        // fmod keeps the sign of its first operand, so a negative result is moved up by one loop
        // length to lie from 0 to the length.
        mitte = std::fmod(static_cast<double>(td.zaehler - td.phase) * td.rate, laenge);
        if (mitte < 0.0) mitte += laenge;
    }
    // The distance from that point to the actual position, taken the shorter way round. With a
    // length of 96000, mitte 1000 and position 95000, t = 94000 is over half the loop and becomes
    // -2000: early by 41.7 ms at 48000 Hz and rate 1.
    double t = std::fmod(td.stellung - mitte, laenge);
    if (t > laenge / 2.0) t -= laenge;
    else if (t < -laenge / 2.0) t += laenge;
    l.e[p + "VersatzMs"] = versatzWert(v);
    l.e[p + "StreuungMs"] = streuung(v);
    l.e[p + "SchlaegeJeRunde"] = schlaege(v);
    // Not a number for an empty or standing track: written as null.
    l.e[p + "EinsNebenAnfangMs"] = t / td.rate / l.sr * 1000.0;
    l.e[p + "Rate"] = td.rate;
}

// The line the needle at `nadel` picks: the nearest round the loop, the
// earlier one on a tie.
std::string nadelStrich(const std::vector<int64_t>& striche, int64_t laenge, double nadel) {
    const auto name = &TaktstrichAnsicht::name;
    if (striche.empty()) return "?";
    const int64_t von = static_cast<int64_t>(striche.size());
    if (striche.size() == 1) return name(0, 1).toStdString();
    const double l = static_cast<double>(laenge);
    size_t beste = 0;
    double besteD = INFINITY;
    for (size_t i = 0; i < striche.size(); ++i) {
        // The distance is measured round the seam: with a length of 1000 and the needle at 980,
        // the line at 0 is min(980, 20) = 20 away and beats the one at 900, which is 80 away. A
        // needle below 0 works too.
        const double r = std::abs(std::fmod(static_cast<double>(striche[i]) - nadel, l));
        const double d = std::min(r, l - r);
        if (d < besteD) {
            besteD = d;
            beste = i;
        }
    }
    return name(static_cast<int64_t>(beste), von).toStdString();
}

// Repeats the downbeat change with a second track playing the same samples. The needle stage is
// measured first, while track 0 still plays alone.
void einsZweiteSpur(Eins l) {
    Tonmaschine& ton = l->m.tonmaschine();
    messen(*l, "nadel");
    const std::vector<float> werte = ton.abtastwerte(0).werte;
    ton.laden(1, werte, false);  // plays; the next tick shows it playing
    spaeter(0.5, [l] {
        Tonmaschine& t = l->m.tonmaschine();
        // Read right before and after the call with no timer between, so that ordinary playback
        // adds as little as possible. The difference is in samples and is not taken the short way
        // round the loop.
        const double vor = t.stellung(0);
        const auto d = l->m.einsSetzen(0, 2, std::nullopt);
        const double nach = t.stellung(0);
        // A call without a result reads as true here, but as false in einsStart.
        l->e["zweiNahtlos"] = d ? d->nahtlos : true;
        l->e["zweiStellungSprungWerte"] = std::abs(nach - vor);
        l->e["zweiMeldung"] = selbsttestSchnittMeldung(l->m);
        spaeter(0.8, [l] {
            messen(*l, "zwei");
            schreibe(l->e, l->datei);
        });
    });
}

void einsNadel(Eins l) {
    Tonmaschine& ton = l->m.tonmaschine();
    // Read directly before nadelMerken, so that the expected line is worked out from nearly the
    // same position the model notes.
    const double p0 = ton.stellung(0);
    l->m.nadelMerken(0);
    const std::optional<TaktstrichDaten> d = l->m.taktstrichDaten(0);
    const std::vector<int64_t> striche = d ? d->striche : std::vector<int64_t>{};
    const int64_t laenge = static_cast<int64_t>(ton.abtastwerte(0).werte.size());
    const double latenzMs = static_cast<double>(ton.latenzAusgleich()) / ton.abtastrate() * 1000.0;
    l->e["nadelLatenzMs"] = latenzMs;
    // The expected needle lies behind the engine's position by the latency: 10 ms at 48000 Hz are
    // 480 samples, so 12000 becomes 11520. Without bar-line data the answer is "?".
    l->e["nadelErwartet"] = nadelStrich(striche, laenge, p0 - latenzMs / 1000.0 * l->sr);
    // Playback has moved on by 0.4 s when the downbeat is set, so nadelErwartet fits the message
    // only if the position noted earlier counts.
    spaeter(0.4, [l] {
        l->m.einsAnDieNadel(0);
        l->e["nadelMeldung"] = selbsttestSchnittMeldung(l->m);
        spaeter(0.8, [l] { einsZweiteSpur(l); });
    });
}

// Runs without a slice plan, which einsStart has switched off. The choices are listed before the
// count changes, so the active mark shows the starting state.
void einsRunden(Eins l) {
    messen(*l, "ohnePlan");
    Liste auswahl;
    for (const RundenWahl& w : l->m.schlaegeJeRundeAuswahl()) auswahl.emplace_back(rundenText(w.n, w.bpm, w.aktiv, w.moeglich));
    l->e["auswahl"] = std::move(auswahl);
    l->m.schlaegeJeRundeSetzen(16);
    l->e["bpm16"] = selbsttestSchnittBpm(l->m);
    l->e["meldung16"] = selbsttestSchnittMeldung(l->m);
    spaeter(0.8, [l] {
        messen(*l, "bei16");
        // Back to 8 before the needle stage, so that it does not run on the changed count.
        l->m.schlaegeJeRundeSetzen(8);
        l->e["bpmZurueck"] = selbsttestSchnittBpm(l->m);
        spaeter(0.5, [l] { einsNadel(l); });
    });
}

void einsStart(Eins l) {
    Tonmaschine& ton = l->m.tonmaschine();
    // Copied before the first change, as the reference for the undo check.
    l->vorher = ton.abtastwerte(0).werte;
    messen(*l, "vorher");
    const auto d = l->m.einsSetzen(0, 2, std::nullopt);
    // Without a result, false and -1 are written; the -1 tells a missing result from a change that
    // was not seamless.
    l->e["mitPlanNahtlos"] = d ? d->nahtlos : false;
    l->e["mitPlanSchlossMs"] = d ? Wert(d->ms) : Wert(int64_t{-1});
    l->e["mitPlanMeldung"] = selbsttestSchnittMeldung(l->m);
    const std::vector<int64_t>& anzeige = l->m.spur(0).strichAnzeige;
    l->e["anzeigeStrich0"] = anzeige.empty() ? int64_t{-1} : anzeige.front();
    spaeter(0.8, [l] {
        messen(*l, "mitPlan");
        l->e["widerrufenText"] = rueckgaengig(l->m);
        l->m.widerrufen();
        // Compares length and every sample exactly, with no tolerance: undo has to bring back the
        // same data.
        l->e["nachWiderrufenGleich"] = l->m.tonmaschine().abtastwerte(0).werte == l->vorher;
        spaeter(0.8, [l] {
            messen(*l, "widerrufen");
            // Switched off after the undo, so that the second downbeat change starts from the
            // original samples but without a plan.
            l->m.autosliceSetzen(0, false);
            const auto ohne = l->m.einsSetzen(0, 1, std::nullopt);
            l->e["ohnePlanNahtlos"] = ohne ? ohne->nahtlos : false;
            l->e["ohnePlanSchlossMs"] = ohne ? Wert(ohne->ms) : Wert(int64_t{-1});
            spaeter(0.8, [l] { einsRunden(l); });
        });
    });
}

// --- Silence delete

struct Stillelauf {
    // By reference, as in Schnittlauf: the model must outlive all the timers.
    AppModell& m;
    std::filesystem::path datei;
    double sr = 0.0;
    // The loop as first loaded, silence included. It stays unchanged through the run, as the
    // reference for each undo and as the content of the second track.
    std::vector<float> werte;
    QPointer<QWidget> haupt;
    Ergebnis e;
};
using Stille = std::shared_ptr<Stillelauf>;

// Finds the onsets anew on each call, since a deletion shifts them within the loop.
std::optional<Taktvergleich> stilleTakt(Stillelauf& l, int64_t spur) {
    Tonmaschine& ton = l.m.tonmaschine();
    return takt(ton, spur, einsaetzeVon(ton, spur, l.sr), l.sr, 4);
}

// Deletes the same range twice through the model, without the sheet: first with track 0 alone,
// then, after an undo, with a second track playing. The undo has to come before the loading, so
// that both tracks start with equal samples.
void stilleZweiSpuren(Stille l) {
    Tonmaschine& ton = l->m.tonmaschine();
    // The end of the range, 0.03 s before the drums begin, so only silence is cut.
    const int64_t bis = static_cast<int64_t>(std::floor(0.47 * l->sr));
    l->m.bereichLoeschen(0, 0, bis);
    l->e["alleinDirektLaenge"] = laenge(ton, l->sr);
    l->e["alleinDirektBpm"] = selbsttestSchnittBpm(l->m);
    l->e["alleinDirektMeldung"] = selbsttestSchnittMeldung(l->m);
    l->m.widerrufen();
    l->e["alleinDirektWiderrufenLaenge"] = laenge(ton, l->sr);
    l->e["alleinDirektWiderrufenGleich"] = ton.abtastwerte(0).werte == l->werte;
    ton.laden(1, l->werte, false);  // plays; the next tick shows it playing
    spaeter(0.5, [l, bis] {
        l->m.bereichLoeschen(0, 0, bis);
        spaeter(1.0, [l] {
            l->e["zweiSpurenLaenge"] = laenge(l->m.tonmaschine(), l->sr);
            l->e["zweiSpurenBpm"] = selbsttestSchnittBpm(l->m);
            l->e["zweiSpurenMeldung"] = selbsttestSchnittMeldung(l->m);
            l->e["zweiSpurenTaktS1Ms"] = versatzWert(stilleTakt(*l, 0));
            l->e["zweiSpurenTaktS2Ms"] = versatzWert(stilleTakt(*l, 1));
            schreibe(l->e, l->datei);
        });
    });
}

void stilleTaste1(Stille l);

void stilleNachBlatt(Stille l) {
    l->e["blattZuNachReturn"] = !l->m.taktstrichBlatt().has_value();
    // The main window may have gone with the sheet; the pointer is then null and must not be
    // followed.
    if (l->haupt) vorbereiten(*l->haupt);
    aktivDann(l->haupt, 0.5, [l] { stilleTaste1(l); });
}

void stilleTaste1(Stille l) {
    QWidget* key = QApplication::activeWindow();
    // Tells where the keyboard went once the sheet closed: no window, the main window, or the
    // title of some other one.
    l->e["keyNachBlatt"] = !key                  ? std::string("keins")
                           : key == l->haupt.data() ? std::string("haupt")
                                                    : key->windowTitle().toStdString();
    QWidget* fokus = key ? key->focusWidget() : nullptr;
    l->e["responderNachBlatt"] = fokus ? std::string(fokus->metaObject()->className()) : std::string("keiner");
    l->e["zustandVorTaste1"] = std::string(zustandsName(l->m.spur(0).zustand));
    // Pressed twice, 0.5 s apart. Only the state after the first press is recorded; the second
    // lets the deck change back before the two-track stage.
    taste(Taste::eins, true);
    spaeter(0.5, [l] {
        l->e["taste1NachBlatt"] = std::string(zustandsName(l->m.spur(0).zustand));
        taste(Taste::eins, true);
        spaeter(0.5, [l] { stilleZweiSpuren(l); });
    });
}

// Everything about the shortened loop is read before the undo further down; after it the same
// figures would describe the original.
void stilleNachLoeschen(Stille l) {
    Tonmaschine& ton = l->m.tonmaschine();
    const size_t rest = ton.abtastwerte(0).werte.size();
    const double nachher = static_cast<double>(rest) / l->sr;
    l->e["laengeNachher"] = nachher;
    l->e["geloeschtMs"] = (static_cast<double>(l->werte.size()) - static_cast<double>(rest)) / l->sr * 1000.0;
    l->e["bpmNachher"] = selbsttestSchnittBpm(l->m);
    // The tempo at which eight beats fill what is left: 8 * 60 = 480, so 4.0 s would give 120 and
    // 4.03 s about 119.1.
    l->e["bpmErwartet"] = 480.0 / nachher;  // not a number without samples: null
    l->e["meldung"] = selbsttestSchnittMeldung(l->m);
    const auto v = stilleTakt(*l, 0);
    l->e["taktVersatzMs"] = versatzWert(v);
    l->e["schlaegeJeRunde"] = schlaege(v);
    l->e["widerrufenText"] = rueckgaengig(l->m);
    l->m.widerrufen();
    spaeter(0.6, [l] {
        Tonmaschine& t = l->m.tonmaschine();
        l->e["laengeWiderrufen"] = laenge(t, l->sr);
        l->e["gleichWiderrufen"] = t.abtastwerte(0).werte == l->werte;
        l->e["bpmWiderrufen"] = selbsttestSchnittBpm(l->m);
        // Return goes to the window that has the keyboard: the sheet, whose
        // default button "Fertig" closes it.
        taste(Taste::zeilenende, true);
        spaeter(1.0, [l] { stilleNachBlatt(l); });
    });
}

void stilleZiehen(Stille l) {
    QWidget* haupt = hauptfenster();
    QWidget* b = haupt ? blatt(*haupt) : nullptr;
    const QRectF r = TaktstrichAnsicht::rahmen;
    // Written as a negation so that a width that is not a number is turned away as well as zero.
    if (!b || !(r.width() > 0.0)) {
        schreibe(fehler("kein Blatt"), l->datei);
        return;
    }
    l->haupt = haupt;
    vorbereiten(*b);
    const double n = static_cast<double>(l->werte.size());
    const double w = std::max(r.width() - 36.0, 1.0);
    const double a = 0.47 * l->sr;  // just before the drums start at 0.5 s
    // The same mapping as Strichlage::x, with its margin of 18 points. For a loop of 4.5 s and w =
    // 400, 0.47 s lies 0.47 / 4.5 * 400 + 18, about 59.8 points from the left edge; the drag runs
    // from there to the left.
    const double von = std::fmod(std::fmod(a, n) + n, n) / n * w + 18.0 + r.left();
    const double bis = r.left() + 2.0;  // the sheet reads the left edge as sample 0
    ziehen(*b, {von, r.center().y()}, {bis, r.center().y()}, 10);
    QPointer<QWidget> bp(b);
    spaeter(0.8, [l, bp] {
        const std::optional<std::vector<int64_t>>& s = l->m.spur(0).taktstriche;
        l->e["stricheNachZiehen"] = s ? Wert(Liste(s->begin(), s->end())) : Wert("Automatik");
        // Recorded before the delete key is sent, since that key goes to whichever window has the
        // keyboard. A sheet that has closed meanwhile counts as false.
        l->e["blattIstKey"] = bp && QApplication::activeWindow() == bp.data();
        l->e["textNachZiehen"] = TaktstrichAnsicht::letzterZustand.toStdString();
        taste(Taste::loeschen, true);
        spaeter(1.0, [l] { stilleNachLoeschen(l); });
    });
}

void stilleStart(AppModell& m, const std::filesystem::path& datei) {
    Tonmaschine& ton = m.tonmaschine();
    auto l = std::make_shared<Stillelauf>(Stillelauf{m, datei, ton.abtastrate(), {}, {}, {}});
    m.bpmSetzen(120.0, "Selbsttest");
    // Half a second of silence in front of the drums is what the run later deletes.
    l->werte.assign(static_cast<size_t>(std::floor(0.5 * l->sr)), 0.0f);
    const std::vector<float> schlagzeug = synthSchlagzeug(120.0, 2, l->sr, 0.0);
    l->werte.insert(l->werte.end(), schlagzeug.begin(), schlagzeug.end());
    ton.laden(0, l->werte, false);  // plays; the next tick shows it playing
    ton.tempoAusSchleife(120.0);
    l->e["laengeVorher"] = static_cast<double>(l->werte.size()) / l->sr;
    spaeter(0.5, [l] {
        l->m.taktstricheOeffnen(0);
        // Gives the sheet 3 s to open and lay out its waveform; stilleZiehen reports an error if
        // it is still not there.
        spaeter(3.0, [l] { stilleZiehen(l); });
    });
}

}  // namespace

// One choice as text: 8 beats at 120, active and possible, gives "8:120*"; 16 at 97.53, neither,
// gives "16:97.5x". The tempo parameter hides the helper function of the same name.
std::string rundenText(int64_t n, double selbsttestSchnittBpm, bool aktiv, bool moeglich) {
    std::string tempo;
    // The finite check comes first because infinity equals its own rounding and must not be cast
    // to an integer. Only an exactly whole tempo loses its decimal: 119.96 is printed as "120.0",
    // not "120".
    if (std::isfinite(selbsttestSchnittBpm) && selbsttestSchnittBpm == std::round(selbsttestSchnittBpm)) {
        tempo = std::to_string(static_cast<int64_t>(selbsttestSchnittBpm));
    } else {
        char puffer[64];
        std::snprintf(puffer, sizeof puffer, "%.1f", selbsttestSchnittBpm);
        tempo = puffer;
    }
    return std::to_string(n) + ":" + tempo + (aktiv ? "*" : "") + (moeglich ? "" : "x");
}

void autoslice(AppModell& modell, std::filesystem::path datei) {
    // 30 ms late. A sixteenth at 120 BPM lasts 125 ms, so the delay stays under half a step and
    // the nearest grid line is still the intended one.
    aufnehmenDann(modell, std::move(datei), 0.03, autosliceNachAufnahme);
}

void eins(AppModell& modell, std::filesystem::path datei) {
    // Shares the recording path with autoslice, so the loop already has autoslice on when
    // einsStart begins; here it comes 12 ms late.
    aufnehmenDann(modell, std::move(datei), 0.012, einsStart);
}

void stille(AppModell& modell, std::filesystem::path datei) {
    // Takes no recording: stilleStart loads its loop directly, so the autoslice setup of the other
    // two does not run here.
    spaeter(kSchnittVerzoegerung, [&modell, datei] { stilleStart(modell, datei); });
}

}  // namespace Selbsttest
