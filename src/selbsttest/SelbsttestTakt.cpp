// Three callback-style drivers: beat sync after recording (VINDORA_SYNCTEST),
// click latency on turntable 1 (VINDORA_KLICKZEIT) and a short session
// exported next to the result (VINDORA_SESSIONTEST).

#include <QPointer>
#include <QWidget>

#include <memory>

#include "AppModell.h"
#include "Schlagraster.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

using SelbsttestTaktKasten = std::shared_ptr<Ergebnis>;

// -1 stands for no tempo, so the key is present in the result either way.
double selbsttestTaktBpmOderMinusEins(const AppModell& m) { return m.bpm().value_or(-1.0); }

// --- Beat sync

void synchronAuswerten(AppModell& m, const std::filesystem::path& datei, double sr, SelbsttestTaktKasten e) {
    const std::vector<float> werte = m.tonmaschine().abtastwerte(0).werte;
    (*e)["bpmNachher"] = selbsttestTaktBpmOderMinusEins(m);
    (*e)["meldung"] = m.meldung().toStdString();
    (*e)["laenge"] = static_cast<int64_t>(werte.size());
    // The offset is in samples against a 120 BPM grid, the tempo of the loop recorded below; 480
    // samples at 48000 Hz are 10 ms. With no alignment found, 99999 samples stand in, about 2083
    // ms at that rate.
    const auto versatz = Schlaganalyse::ausrichtung(werte, sr, 120.0);
    (*e)["restVersatzMs"] = (versatz ? static_cast<double>(*versatz) : 99999.0) / sr * 1000.0;
    schreibe(*e, datei);
}

void synchronAufnehmen(AppModell& m, const std::filesystem::path& datei) {
    const double sr = m.tonmaschine().abtastrate();
    // Two bars whose hits sit 30 ms late, which gives the beat sync an offset to work on.
    const std::vector<float> schleife = synthSchlagzeug(120.0, 2, sr, 0.03);
    // Shared, because the timer callback fills and writes it after this function has returned.
    auto e = std::make_shared<Ergebnis>();
    (*e)["bpmVorher"] = selbsttestTaktBpmOderMinusEins(m);
    // Recording starts and stops at once instead of on the bar; left so.
    m.tonmaschine().quantisierenSetzen(false);
    m.tonmaschine().aufnahmeSimulieren(0, schleife);
    // The next tick finds the finished recording and runs the pipeline.
    spaeter(1.0, [&m, datei, sr, e] { synchronAuswerten(m, datei, sr, e); });
}

// --- Click latency

// Polls every 5 ms until track 1 is in `ziel` or 5 s have passed since t0,
// stores the time under `schluessel` and goes on with `weiter`.
void selbsttestTaktMessen(AppModell& m, Spurzustand ziel, std::string schluessel, double t0, SelbsttestTaktKasten e,
            std::function<void()> weiter) {
    // Each poll is a new single timer that hands key and continuation on to the next. The lambda
    // is mutable because otherwise the moves would silently copy.
    spaeter(0.005, [&m, ziel, schluessel = std::move(schluessel), t0, e, weiter = std::move(weiter)]() mutable {
        const double ms = (jetzt() - t0) * 1000.0;
        // The state is looked at only every 5 ms, so the measured time can be late by a poll or
        // more. Past 5000 ms the result is -1, even if the state has been reached by then.
        if (m.spur(0).zustand != ziel && !(ms > 5000.0)) {
            selbsttestTaktMessen(m, ziel, std::move(schluessel), t0, e, std::move(weiter));
            return;
        }
        (*e)[schluessel] = ms > 5000.0 ? Wert(int64_t{-1}) : Wert(eineStelle(ms));
        // Runs after a timeout too, so a missed state does not stop the chain before the result is
        // written.
        weiter();
    });
}

// Clicks once and times the change to pause, waits 0.8 s, clicks the same point again and times
// the change to playback. The result is written at the end of the chain.
void klickzeitStart(AppModell& m, const std::filesystem::path& datei) {
    QWidget* fenster = hauptfenster();
    const auto mitte = m.tellerMitten().find(0);
    if (!fenster || mitte == m.tellerMitten().end()) {
        schreibe(fehler("kein Fenster oder Teller"), datei);
        return;
    }
    const QPointF punkt = mitte->second;
    // Turns null if the window is destroyed while the timers run. The second click is then
    // skipped, while the polling still ends by state or timeout.
    QPointer<QWidget> f(fenster);
    vorbereiten(*fenster);
    auto e = std::make_shared<Ergebnis>();
    (*e)["vorher"] = zustandsName(m.spur(0).zustand);
    // Taken before the click, so the time spent handling the click itself counts.
    const double t0 = jetzt();
    klicken(*fenster, punkt);
    selbsttestTaktMessen(m, Spurzustand::pause, "msBisPause", t0, e, [&m, datei, e, f, punkt] {
        spaeter(0.8, [&m, datei, e, f, punkt] {
            // A fresh start time keeps the 0.8 s pause out of the second measurement.
            const double t1 = jetzt();
            if (f) klicken(*f, punkt);
            selbsttestTaktMessen(m, Spurzustand::wiedergabe, "msBisWiedergabe", t1, e, [&m, datei, e] {
                (*e)["nachher"] = zustandsName(m.spur(0).zustand);
                schreibe(*e, datei);
            });
        });
    });
}

// --- Session

void sessionEnde(AppModell& m, const std::filesystem::path& datei) {
    // The second toggle, ending the session that `session` began 3 s earlier. It comes before the
    // export, and the message is read after it, so the result shows the state the export left.
    m.sessionUmschalten();
    const std::filesystem::path ziel = datei.parent_path() / "Vindora-Session-Test.wav";
    m.sessionExportieren(ziel, std::nullopt);
    Ergebnis e;
    e["meldung"] = m.meldung().toStdString();
    e["vorhanden"] = m.sessionVorhanden();
    e["datei"] = ziel.string();
    schreibe(e, datei);
}

}  // namespace

void synchron(AppModell& modell, std::filesystem::path datei) {
    // The path is copied into the callback, but the model is held by reference and must outlive
    // the timers.
    spaeter(kSynchronVerzoegerung, [&modell, datei] { synchronAufnehmen(modell, datei); });
}

void klickzeit(AppModell& modell, std::filesystem::path datei) {
    spaeter(kKlickzeitVerzoegerung, [&modell, datei] { klickzeitStart(modell, datei); });
}

void session(AppModell& modell, std::filesystem::path datei) {
    spaeter(kSessionVerzoegerung, [&modell, datei] {
        modell.sessionUmschalten();
        spaeter(3.0, [&modell, datei] { sessionEnde(modell, datei); });
    });
}

}  // namespace Selbsttest
