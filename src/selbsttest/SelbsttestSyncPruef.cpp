// The two-deck sync check (VINDORA_SYNCPRUEF): slot 1 of turntables 1 and 2
// played together; after each speed and tempo change, how far each deck has
// drifted from where it would be had it stayed locked to the beat. After
// the start every wait goes by the engine's clock: the drift is the
// engine's doing over so much audio, not over so much of a busy machine's
// time.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Selbsttest.h"
#include "Zahlen.h"

namespace Selbsttest {

namespace {

std::string mitEinerStelle(double ms) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.1f", ms);
    return puffer;
}

Liste selbsttestSyncPruefTakt(AppModell& m, double sr) {
    Liste l;
    for (int64_t spur : {0, 1}) l.emplace_back(mitEinerStelle(taktVersatzMs(m.tonmaschine().taktdaten(spur), sr)));
    return l;
}

std::string selbsttestSyncPruefTrick(AppModell& m, size_t spur) {
    const auto k = m.tonmaschine().kunststuecke();
    return spur < k.size() ? kunstText(k[spur]) : std::string("keins");
}

Aufgabe syncAblauf(AppModell& m, std::filesystem::path datei) {
    co_await warte(1.5);
    const Tonmaschine& ton = m.tonmaschine();
    const double sr = ton.abtastrate();
    Ergebnis e;
    e["slip"] = Einstellungen::slip.lesen();
    m.platteLaden(0, 0, true);
    co_await warteTon(ton, 0.5);

    m.platteLaden(1, 0, true);
    co_await warteTon(ton, 1.0);

    e["0_start"] = selbsttestSyncPruefTakt(m, sr);
    m.plattenFaktor(1, 1.35);
    co_await warteTon(ton, 2.3);

    m.plattenFaktor(1, 1.0);
    co_await warteTon(ton, 3.5);

    e["1_spur2_45_zurueck"] = selbsttestSyncPruefTakt(m, sr);
    m.tempoFaktor(1, 1.08);
    co_await warteTon(ton, 2.0);

    m.tempoFaktor(1, 1.0);
    e["2a_schieber_mitte_sofort"] = selbsttestSyncPruefTakt(m, sr);
    m.tempoSchieberLos(1);
    co_await warteTon(ton, 3.5);

    e["2b_schieber_losgelassen"] = selbsttestSyncPruefTakt(m, sr);
    m.tempoFaktor(0, 0.92);
    co_await warteTon(ton, 2.0);

    m.tempoFaktor(0, 0.95);
    e["3a_spur1_schieber_stehen_gelassen"] = selbsttestSyncPruefTakt(m, sr);
    m.bremsen(1);
    co_await warteTon(ton, 1.5);

    e["3b_spur2_gebremst"] = selbsttestSyncPruefTrick(m, 1);
    m.plattenFaktor(0, 1.35);
    m.allesInDenTakt();
    co_await warteTon(ton, 3.5);

    e["4_nach_sync"] = selbsttestSyncPruefTakt(m, sr);
    e["4_nach_sync_kunst"] = selbsttestSyncPruefTrick(m, 1);
    e["4_nach_sync_anzeige"] = Liste{m.spur(0).tempoFaktor, m.spur(0).platte};
    e["4_meldung"] = m.meldung().toStdString();
    co_await warteTon(ton, 4.0);

    e["5_vier_s_spaeter"] = selbsttestSyncPruefTakt(m, sr);
    schreibe(e, datei);
}

}  // namespace

void syncPruef(AppModell& modell, std::filesystem::path datei) { syncAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
