// The tick: 30 times a second it brings the engine into the model. One
// snapshot per tick (one short locked region into reused storage); each
// published value is announced only when it changed, the track list at most
// once per tick.

#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "ModellTexte.h"
#include "Normalisierung.h"
#include "Sessionmitschnitt.h"
#include "Zahlen.h"

using Modelltext::satz;

// Copies the engine's state into the track records and live values, then starts the work that a
// change calls for. The per-track pass compares each old record with the snapshot and notes
// finished recordings, ended overdubs and a state change of the video track. Signals go out next,
// and only then do the follow-ups run, so they meet records that are already up to date. The later
// steps serve rings, session file, lights and beat pulse from the same snapshot and the live
// values built from it.
void AppModell::tick() {
    // 1. Microphone status.
    if (tonmaschine_->mikrofonStatus() != mikrofonStatus_)
        setzen(mikrofonStatus_, tonmaschine_->mikrofonStatus(), &AppModell::mikrofonStatusGeaendert);

    // 2. Watchdog, about once a second, before this tick's snapshot.
    if (++waechterTakt_ >= 30) {
        waechterTakt_ = 0;
        tonWaechter();
    }

    // 3. Snapshot.
    Tonmaschine::Momentaufnahme& a = schnappschuss_;
    tonmaschine_->momentaufnahme(a);
    const double rate = tonmaschine_->abtastrate();

    // 4. Snaps to tempo.
    if (!a.einsaetze.empty()) {
        // Snaps add up over several ticks until they give an estimate. Listening is then switched
        // off, which also empties this list.
        mikroEinsaetze_.insert(mikroEinsaetze_.end(), a.einsaetze.begin(), a.einsaetze.end());
        if (const auto s = Tempo::schaetze(mikroEinsaetze_, rate, 8)) {
            tempoUebernehmen(*s, "Hören");
            // Has to come before the message below: hoeren(false) sets an empty one and would wipe
            // out the tempo just reported.
            hoeren(false);
            meldungSetzen(satz("Tempo erkannt: %1 BPM aus %2 Einsätzen.")
                              .arg(QString::fromStdString(formatiert(s->bpm)))
                              .arg(s->anzahl));
        } else {
            setzen(einsaetzeGezaehlt_, static_cast<int64_t>(mikroEinsaetze_.size()),
                   &AppModell::einsaetzeGezaehltGeaendert);
        }
    }

    // 5. Per-track pass, straight on the published records; the
    //    announcements follow once all of them are written.
    fertigListe_.clear();
    overdubEnde_.clear();
    std::optional<std::pair<Spurzustand, Spurzustand>> videoWechsel;
    bool geaendert[5] = {};
    // Snapshot and records may differ in number; only indices present in both are walked.
    const size_t n = std::min(a.spuren.size(), spuren_.size());
    for (size_t i = 0; i < n; ++i) {
        SpurAnzeige& s = spuren_[i];
        const Tonmaschine::Spurbild& b = a.spuren[i];
        const auto spur = static_cast<int64_t>(i);
        // One flag for each of the first four tracks; index 4 and anything above share the last.
        bool& g = geaendert[i < 5 ? i : 4];
        // A finished recording is recognised by this value, not by the state, so it is noticed
        // even when the state looks the same as one tick ago.
        if (a.aufnahmenFertig[i] != s.aufnahmenFertig) {
            s.aufnahmenFertig = a.aufnahmenFertig[i];
            g = true;
            fertigListe_.push_back(spur);
        }
        // Length over rate: 96000 values at 48000 a second are 2 s. A track that is recording is
        // asked for its running time instead.
        double sekunden = static_cast<double>(b.laenge) / rate;
        // Must stand before s.overdub is overwritten below, since only the old record still shows
        // that an overdub was running. One that ends in a state other than playback is not listed.
        if (s.overdub && !b.overdub && b.zustand == Spurzustand::wiedergabe) overdubEnde_.push_back(spur);
        else if (b.zustand == Spurzustand::aufnahme) sekunden = tonmaschine_->aufnahmeSekunden(spur);
        live_.anteil[i] = b.anteil;
        live_.pegel[i] = b.pegel;
        live_.rate[i] = a.istRaten[i];
        live_.sekunden[i] = sekunden;
        if (s.zustand != b.zustand) {
            // Both states are kept before the record takes the new one, because step 8 needs the
            // pair.
            if (i == 4) videoWechsel = std::pair{s.zustand, b.zustand};
            protokoll("Spur " + std::to_string(i + 1) + ": " + zustandsName(s.zustand) + " → " + zustandsName(b.zustand));
            s.zustand = b.zustand;
            g = true;
        }
        if (s.overdub != b.overdub) s.overdub = b.overdub, g = true;
        if (s.hatSicherung != a.sicherungen[i]) s.hatSicherung = a.sicherungen[i], g = true;
        if (s.tempoFaktor != a.tempoFaktoren[i]) s.tempoFaktor = a.tempoFaktoren[i], g = true;
        if (!(s.kunststueck == a.kunststuecke[i])) s.kunststueck = a.kunststuecke[i], g = true;
        // The record holds tenths: 3.12 and 3.14 both give 3.1 and cause no announcement, while
        // live_ keeps the exact value. Non-finite values become 0; a NaN would differ from itself
        // and be announced at every tick.
        const double gerundet = std::isfinite(sekunden) ? std::round(sekunden * 10.0) / 10.0 : 0.0;
        if (s.sekunden != gerundet) s.sekunden = gerundet, g = true;
    }

    // 6. Loop positions for the views' interpolation.
    laufend_.assign(a.spuren.size(), false);
    // A track that plays at a rate of 0.2 or less counts as standing still here.
    for (size_t i = 0; i < a.spuren.size(); ++i)
        laufend_[i] = a.spuren[i].zustand == Spurzustand::wiedergabe && a.istRaten[i] > 0.2;
    live_.stellungMessen(laufend_, jetzt());

    // 7. Publish the track list once.
    bool irgendeine = false;
    for (size_t i = 0; i < n && i < 5; ++i)
        if (geaendert[i]) {
            irgendeine = true;
            emit spurGeaendert(static_cast<int>(i));
        }
    if (irgendeine) emit spurenGeaendert();

    // 8. The video turntable follows its track.
    if (videoWechsel) videoZustand(videoWechsel->first, videoWechsel->second);

    // 9. After recording, lower index first; the video hook once after them.
    bool videoFertig = false;
    for (const int64_t i : fertigListe_) {
        nachAufnahme(i);
        videoFertig = videoFertig || i == 4;
    }
    if (videoFertig) videoAufnahmeFertig();

    // 10. After overdub: normalise again, reported only when it changed.
    for (const int64_t i : overdubEnde_) {
        if (!spuren_[static_cast<size_t>(i)].normalisieren) continue;
        const auto g = tonmaschine_->normalisieren(i);
        // No result and an unchanged level are both passed over, so the message appears only after
        // a real change.
        if (!g || !g->geaendert) continue;
        char db[32];
        std::snprintf(db, sizeof db, "%+.1f", static_cast<double>(Normalisierung::dezibel(g->faktor)));
        meldungSetzen(satz("Spur %1 normalisiert (%2 dB).").arg(i + 1).arg(QString::fromLatin1(db)));
    }

    // 11. Ring renders for stale rings; none while a track records.
    const std::string ringName = Einstellungen::farbigeTeller.lesen() ? darstellung_ + "-farbig" : darstellung_;
    for (size_t i = 0; i < n; ++i) {
        const SpurAnzeige& s = spuren_[i];
        const Tonmaschine::Spurbild& b = a.spuren[i];
        // A ring is stale when the content or the look has changed. Switching the coloured
        // platters changes ringName and so makes the rings of all tracks stale at once.
        const bool aktuell = s.fassung == b.fassung && s.ringName == ringName;
        // A render already under way is not started a second time. A ring skipped here stays stale
        // and is looked at again in the next tick.
        if (aktuell || b.zustand == Spurzustand::aufnahme || ringRechnung_.count(static_cast<int64_t>(i))) continue;
        ringBerechnen(static_cast<int64_t>(i), b.fassung);
    }

    // 12. Session drain.
    if (sessionLaeuft_ && session_) {
        const Tonmaschine::Leerung l = tonmaschine_->sessionLeeren();
        if (!l.werte.empty()) {
            // Caught on the spot, so a failing session file does not keep the rest of the tick
            // from running.
            try {
                session_->anhaengen(l.werte);
            } catch (const std::exception& e) {
                // The file is closed now; what comes later is dropped.
                protokoll(std::string("Session: ") + e.what());
            }
        }
        if (l.verloren > 0) protokoll("Session: " + std::to_string(l.verloren) + " Werte verloren (Ring voll)");
        // 132300 values at a rate of 44100 show as 3 s. The cap of 1e15 is applied before the
        // decimals are cut off, so the number fits the integer; a non-finite quotient shows as 0.
        const double s = static_cast<double>(session_->anzahl()) / session_->abtastrate();
        const int64_t sekunden = std::isfinite(s) ? Zahl::abgeschnitten(std::min(s, 1e15)) : 0;
        setzen(sessionSekunden_, sekunden, &AppModell::sessionSekundenGeaendert);
    }

    // 13. Levels.
    live_.eingang = a.eingang;
    live_.summe = a.summe;
    live_.vu = ballistik_.schritt(a.summe, a.eingang);

    // 14. Light organ.
    const bool wenigerBewegung = umfeld_.wenigerBewegung();
    lichtorgel_.nachgluehen = wenigerBewegung ? 0.93f : 0.72f;
    // The lamps are stepped at every tick, even with the light organ switched off or nothing
    // playing. In those cases only lampenStand_ is set dark.
    live_.lampen = lichtorgel_.schritt(a.baender);
    const bool spielt = spieltEtwas();
    if (spielt && Einstellungen::lichtorgel.lesen()) {
        lampenStand_.setzen(live_.lampen);
    } else {
        const float dunkel[3] = {0.0f, 0.0f, 0.0f};
        lampenStand_.setzen(dunkel);
    }

    // 15. Main loop length.
    setzen(hauptSekunden_, a.hauptSekunden, &AppModell::hauptSekundenGeaendert);

    // 16. Beat pulse.
    const double l = a.schlagLaenge;
    if (bpm_ && !wenigerBewegung && l > 0.0 && std::isfinite(l)) {
        // Samples since the beat reference. With 24000 samples a beat and d = 60000, d / l is 2.5:
        // beat number 2, phase 0.5 and a pulse of exp(-2), about 0.14. The pulse is 1 on the beat
        // and fades until the next.
        const double d = static_cast<double>(a.zaehler - a.schlagPhase);
        double phase = Zahl::modulo(d, l) / l;
        // Keeps the phase below 1: it catches NaN as well as a quotient rounded up to 1.0.
        if (!(phase < 1.0)) phase = 0.0;
        live_.schlagPhase = phase;
        live_.schlagPuls = std::exp(-4.0 * phase);
        live_.schlagNummer = Zahl::abgeschnittenSicher(std::floor(d / l)).value_or(0);
        live_.taktAktiv = spielt;
    } else if (wenigerBewegung) {
        // Reduced motion stops the pulse whether or not there is a tempo.
        live_.taktAktiv = false;
        live_.schlagPuls = 0.0;
        live_.schlagPhase = 0.0;
    } else {
        // Without a tempo: two beats a second on the longest playing loop.
        std::optional<size_t> laengste;
        for (size_t i = 0; i < spuren_.size() && i < live_.sekunden.size(); ++i) {
            if (spuren_[i].zustand != Spurzustand::wiedergabe) continue;
            // Only a strictly longer loop takes over, so among equal ones the lowest index stays.
            if (!laengste || live_.sekunden[i] > live_.sekunden[*laengste]) laengste = i;
        }
        const double s = laengste ? live_.sekunden[*laengste] : 0.0;
        if (laengste && s > 0.0 && std::isfinite(s)) {
            // Rounded to a whole number of beats, at least one, so that the pulse meets the loop's
            // seam without a jump. A loop of 3.2 s gets 6 beats; at 0.6 of the round x is 3.6,
            // which is beat 3 at phase 0.6.
            const double schlaege = std::max<double>(static_cast<double>(Zahl::gerundet(2.0 * s)), 1.0);
            const double x = schlaege * live_.anteil[*laengste];
            const double ganz = std::floor(x);
            live_.schlagNummer = Zahl::abgeschnittenSicher(ganz).value_or(0);
            live_.schlagPhase = x - ganz < 1.0 ? x - ganz : 0.0;
            live_.schlagPuls = std::exp(-4.0 * live_.schlagPhase);
            live_.taktAktiv = true;
        } else {
            live_.taktAktiv = false;
            live_.schlagPuls = 0.0;
            live_.schlagPhase = 0.0;
        }
    }

    // 17. Group rate and reference tempo.
    setzen(wiedergabeRate_, a.wiedergabeRate, &AppModell::wiedergabeRateGeaendert);
    setzen(referenzTempo_, a.referenzTempo, &AppModell::referenzTempoGeaendert);

    // 18. Level fan-out, always last.
    pegelbild_.spuren.clear();
    for (const Tonmaschine::Spurbild& b : a.spuren) pegelbild_.spuren.push_back(b.pegel);
    pegelbild_.summe = a.summe;
    pegelbild_.eingang = a.eingang;
    // pegelbild_ is reused from tick to tick, so each field must be refilled before it goes out,
    // or old levels would be sent.
    pegelverteiler_->verteile(pegelbild_);
}
