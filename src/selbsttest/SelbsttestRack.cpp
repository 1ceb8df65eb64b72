// The light-organ test (VINDORA_LICHTTEST): the lamps sampled ten times a
// second while every deck plays, after a start marker an observer outside
// can watch for; and the session-listening test (VINDORA_SESSIONANHOERTEST):
// record a short session, listen to it, and a third press that asks first.

#include <QWidget>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "AppModell.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;

// An empty file, replacing one there; a link there is not followed.
void marke(const fs::path& pfad) {
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
}

std::string lampenZeile(AppModell& m) {
    std::string zeile;
    for (const float l : m.live().lampen) {
        char puffer[32];
        std::snprintf(puffer, sizeof puffer, "%.2f", static_cast<double>(l));
        if (!zeile.empty()) zeile += ' ';
        zeile += puffer;
    }
    bool spielt = false;
    for (const SpurAnzeige& s : m.spuren()) spielt = spielt || s.zustand == Spurzustand::wiedergabe;
    return zeile + " | spielt " + (spielt ? "true" : "false");
}

Aufgabe lichtAblauf(AppModell& m, fs::path datei) {
    co_await warte(2.0);
    if (QWidget* f = hauptfenster()) f->raise();
    m.alleSpielen();
    fs::path los = datei;
    los += ".los";
    marke(los);
    Liste lampen;
    for (int n = 0; n < 30; ++n) {
        co_await warte(0.1);
        lampen.emplace_back(lampenZeile(m));
    }
    Ergebnis e;
    e["lampen"] = std::move(lampen);
    e["zustand"] = zustaende(m);
    schreibe(e, datei);
}

Aufgabe anhoerenAblauf(AppModell& m, fs::path datei) {
    co_await warte(2.0);
    m.alleSpielen();
    co_await warte(0.5);

    Ergebnis e;
    m.sessionTaste();
    e["nimmtAuf"] = m.sessionLaeuft();
    co_await warte(2.0);

    m.sessionTaste();
    co_await warte(0.5);

    e["vorhanden"] = m.sessionVorhanden();
    e["telleSpielenVorAnhoeren"] = m.spieltEtwas();
    m.sessionAnhoeren();
    co_await warte(0.4);

    e["spieltSession"] = m.sessionSpielt();
    e["tellerAngehalten"] = !m.spieltEtwas();
    e["meldungAnhoeren"] = m.meldung().toStdString();
    co_await warte(2.6);

    e["endetVonSelbst"] = !m.sessionSpielt();
    m.sessionTaste();
    co_await warte(0.3);

    e["fragtVorNeuer"] = m.sessionNeuFragen();
    e["nimmtNichtAufOhneAntwort"] = !m.sessionLaeuft();
    m.sessionNeuFragenSetzen(false);
    schreibe(e, datei);
}

}  // namespace

void licht(AppModell& modell, std::filesystem::path datei) { lichtAblauf(modell, std::move(datei)); }
void sessionAnhoeren(AppModell& modell, std::filesystem::path datei) { anhoerenAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
