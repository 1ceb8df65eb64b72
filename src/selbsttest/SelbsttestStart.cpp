// The start-up test (VINDORA_STARTTEST) and the record-swap test
// (VINDORA_WECHSELTEST): how the decks sit on the beat when started together,
// alone and joined, the crate's seeding, and a record put onto a playing deck
// that waits for the loop's end. Both change records, so both refuse unless
// VINDORA_ASSIGN names the crate root.

#include <QWidget>

#include <system_error>

#include "AppModell.h"
#include "Plattenkiste.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;

Aufgabe startAblauf(AppModell& m, fs::path datei) {
    co_await warte(2.0);
    if (kisteVerweigert(datei)) co_return;
    const double sr = m.tonmaschine().abtastrate();
    Ergebnis e;
    Liste kiste, beispiele;
    for (int64_t t = 0; t < 4; ++t) {
        kiste.emplace_back(fachName(m, t, 0));
        beispiele.emplace_back(Liste{fachName(m, t, 1), fachName(m, t, 2), fachName(m, t, 3)});
    }
    e["kiste"] = std::move(kiste);
    e["beispiele"] = std::move(beispiele);
    e["zustand"] = zustaende(m);
    e["bpm"] = m.bpm().value_or(-1.0);
    e["meldung"] = m.meldung().toStdString();
    std::error_code f;
    e["merker"] = fs::exists(Plattenkiste::ordner() / ".grundausstattung", f);
    m.alleSpielen();
    co_await warte(2.5);

    e["alleVersatzMs"] = versatz(m, sr);
    m.alleSpielen();
    co_await warte(0.5);

    m.klick(1);
    co_await warte(1.5);

    e["teller2AlleinMs"] = versatz(m, sr);
    m.klick(3);
    co_await warte(1.5);

    e["teller4DazuMs"] = versatz(m, sr);
    m.platteLeeren(0, 0);
    Plattenkiste::grundausstattung();
    m.kisteLesen();
    e["fach1NachLeerenUndNeustart"] = fachName(m, 0, 0);
    schreibe(e, datei);
}

Aufgabe wechselAblauf(AppModell& m, fs::path datei) {
    co_await warte(2.0);
    if (kisteVerweigert(datei)) co_return;
    Tonmaschine& ton = m.tonmaschine();
    const double sr = ton.abtastrate();
    m.alleSpielen();
    co_await warte(1.3);

    Ergebnis e;
    e["vorher"] = versatz(m, sr);
    if (const auto& quelle = m.kiste()[3][0]) {
        const fs::path ziel = Plattenkiste::fachOrdner(0, 1);
        std::error_code f;
        fs::create_directories(ziel, f);
        // Never over a file already there.
        fs::copy_file(*quelle, ziel / "Wechsel 96 BPM.wav", fs::copy_options::none, f);
    }
    m.kisteLesen();
    const Tonmaschine::Taktdaten vor = ton.taktdaten(0);
    e["restErwartetMs"] = (static_cast<double>(vor.laenge) - vor.stellung) / std::max(vor.rate, 0.01) / sr * 1000.0;

    const double t0 = jetzt();
    m.platteLaden(0, 1, true);
    e["meldungWartend"] = m.meldung().toStdString();
    e["wartetFach"] = m.kisteWartet()[0].value_or(-1);
    while (m.kisteGeladen()[0] != std::optional<int64_t>(1) && jetzt() - t0 < 12.0) co_await warte(0.005);

    e["gewechseltNachMs"] = (jetzt() - t0) * 1000.0;
    e["abstandZumEndeMs"] = m.letzterWechselMs().value_or(9999.0);
    co_await warte(0.3);

    e["nachher"] = versatz(m, sr);
    e["zustand"] = zustaende(m);
    e["laengeTeller1"] = ton.taktdaten(0).laenge;
    e["meldung"] = m.meldung().toStdString();
    schreibe(e, datei);
}

}  // namespace

void start(AppModell& modell, std::filesystem::path datei) { startAblauf(modell, std::move(datei)); }
void wechsel(AppModell& modell, std::filesystem::path datei) { wechselAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
