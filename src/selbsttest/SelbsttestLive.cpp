// The live-play test (VINDORA_LIVETEST): a drum loop on turntable 1 through
// brake, restart, backspin, half and normal speed, the DJ filter and the
// crossfader, with the bar offset, platter rate and level after each.
// After the start every wait before a measurement of the engine's doing
// (offsets, rates, tricks, a filter or crossfader settled) goes by the
// engine's clock; the level averages read what the meters show, 30 times a
// second of wall time.

#include <coroutine>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Schlagraster.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

// Awaited: 60 readings 1/30 s apart, the first at once, each followed by a
// wait; their mean, summed and divided in single precision.
class Pegelmittel {
public:
    explicit Pegelmittel(std::function<float()> lesen) : lesen_(std::move(lesen)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { schritt(h); }
    float await_resume() const noexcept { return summe_ / 60.0f; }

private:
    void schritt(std::coroutine_handle<> h) {
        summe_ += lesen_();
        ++gelesen_;
        spaeter(1.0 / 30.0, [this, h] {
            if (gelesen_ < 60) {
                schritt(h);
            } else {
                h.resume();
            }
        });
    }

    std::function<float()> lesen_;
    float summe_ = 0.0f;
    int gelesen_ = 0;
};

Crossfader::Kurve kurveAusEinstellung() {
    return Crossfader::kurveAus(Einstellungen::crossfaderKurve.lesen().toStdString())
        .value_or(Crossfader::Kurve::mittel);
}

std::string trick(AppModell& m) {
    const auto k = m.tonmaschine().kunststuecke();
    return k.empty() ? std::string("keins") : kunstText(k[0]);
}

Aufgabe liveAblauf(AppModell& m, std::filesystem::path datei) {
    co_await warte(1.5);
    Tonmaschine& ton = m.tonmaschine();
    const double sr = ton.abtastrate();
    m.bpmSetzen(120.0, "Selbsttest");
    ton.quantisierenSetzen(false);
    ton.aufnahmeSimulieren(0, synthSchlagzeug(120.0, 2, sr, 0.0));
    co_await warteTon(ton, 1.0);

    Ergebnis e;
    e["slip"] = Einstellungen::slip.lesen();
    e["bremsZeit"] = Einstellungen::bremsZeit.lesen();
    const std::vector<float> gespielt = ton.gespielteWerte(0);
    const std::vector<Einsatz> einsaetze =
        Schlaganalyse::einsaetze(gespielt, sr, Schlaganalyse::Feinheit::standard);
    auto vergleich = [&](const char* versatzSchluessel, const char* rateSchluessel) {
        const Tonmaschine::Taktdaten td = ton.taktdaten(0);
        const auto v = Schlaganalyse::taktvergleich(einsaetze, td.laenge, td.stellung, td.rate, td.zaehler,
                                                    td.phase, td.schlagLaenge, sr, 4);
        e[versatzSchluessel] = v ? Wert(v->versatzMs) : Wert(int64_t{99999});
        e[rateSchluessel] = td.rate;
    };
    auto pegelSpur = [&m] { return m.live().pegel.empty() ? 0.0f : m.live().pegel[0]; };
    auto pegelSumme = [&m] { return m.live().summe; };

    vergleich("vorherTaktMs", "vorherRate");
    e["pegelVorher"] = pegelSpur();
    m.bremsen(0);
    co_await warteTon(ton, Einstellungen::bremsZeit.lesen() + 0.6);

    e["nachBremsen"] = trick(m);
    e["pegelGebremst"] = pegelSpur();
    m.bremsen(0);  // the stopped record starts again
    e["nachAnwerfen"] = trick(m);
    co_await warteTon(ton, 2.5);

    e["danach"] = trick(m);
    vergleich("angeworfenTaktMs", "angeworfenRate");
    m.backspin(0);
    co_await warteTon(ton, 0.3);

    e["imBackspinRate"] = ton.taktdaten(0).rate;
    co_await warteTon(ton, 2.7);

    e["nachBackspin"] = trick(m);
    vergleich("backspinTaktMs", "backspinRate");
    m.plattenFaktor(0, 0.5);
    co_await warteTon(ton, 2.0);

    vergleich("halbTaktMs", "halbRate");
    m.plattenFaktor(0, 1.0);
    co_await warteTon(ton, 2.0);

    vergleich("33TaktMs", "33Rate");
    e["pegelOhneFilter"] = co_await Pegelmittel(pegelSpur);

    m.filterSetzen(0, 0.0f);
    co_await warteTon(ton, 0.5);
    e["pegelTiefpass"] = co_await Pegelmittel(pegelSpur);

    m.filterSetzen(0, 1.0f);
    co_await warteTon(ton, 0.5);
    e["pegelHochpass"] = co_await Pegelmittel(pegelSpur);

    m.filterSetzen(0, 0.5f);
    co_await warteTon(ton, 1.0);
    e["summeMitte"] = co_await Pegelmittel(pegelSumme);

    // Track 1 lies on side A: fully on B fades it out.
    ton.crossfader(1.0, Crossfader::Kurve::hart);
    co_await warteTon(ton, 0.3);
    e["summeGanzRechts"] = co_await Pegelmittel(pegelSumme);

    ton.crossfader(-1.0, Crossfader::Kurve::hart);
    co_await warteTon(ton, 0.3);
    e["summeGanzLinks"] = co_await Pegelmittel(pegelSumme);

    ton.crossfader(m.crossfader(), kurveAusEinstellung());
    schreibe(e, datei);
}

}  // namespace

void live(AppModell& modell, std::filesystem::path datei) { liveAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
