// The live-play test (VINDORA_LIVETEST): a drum loop on turntable 1 through
// brake, restart, backspin, half and normal speed, the DJ filter and the
// crossfader, with the bar offset, platter rate and level after each.
// After the start every wait before a measurement of the engine's doing
// (offsets, rates, tricks, a filter or crossfader settled) goes by the
// engine's clock, and so do the level averages: each the root mean square
// of 2 s of rendered audio, however late the main thread reads it.

#include <cmath>
#include <coroutine>

#include "AppModell.h"
#include "Einstellungen.h"
#include "Schlagraster.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

// Awaited: the level of the next 2 s of engine audio, the root of its mean
// square from the energy the engine has rendered (Tonmaschine::energie) at
// the stretch's start and end. A late main thread only shifts the stretch's
// ends by its delay; readings of the live meter, a few milliseconds of audio
// each, fell elsewhere in the beat with every delay.
class Pegelmittel {
public:
    Pegelmittel(Tonmaschine& ton, std::optional<int64_t> spur) : ton_(ton), spur_(spur) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        anfang_ = ton_.energie(spur_);
        tonSpaeter(ton_, 2.0, [this, h] {
            ende_ = ton_.energie(spur_);
            h.resume();
        });
    }
    float await_resume() const noexcept {
        const int64_t bilder = ende_.bilder - anfang_.bilder;
        if (bilder <= 0) return 0.0f;
        return static_cast<float>(std::sqrt((ende_.quadrate - anfang_.quadrate) / static_cast<double>(bilder)));
    }

private:
    Tonmaschine& ton_;
    std::optional<int64_t> spur_;
    Tonmaschine::Energie anfang_, ende_;
};

Crossfader::Kurve kurveAusEinstellung() {
    return Crossfader::kurveAus(Einstellungen::crossfaderKurve.lesen().toStdString())
        .value_or(Crossfader::Kurve::mittel);
}

std::string selbsttestLiveTrick(AppModell& m) {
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

    vergleich("vorherTaktMs", "vorherRate");
    e["pegelVorher"] = pegelSpur();
    m.bremsen(0);
    co_await warteTon(ton, Einstellungen::bremsZeit.lesen() + 0.6);

    e["nachBremsen"] = selbsttestLiveTrick(m);
    e["pegelGebremst"] = pegelSpur();
    m.bremsen(0);  // the stopped record starts again
    e["nachAnwerfen"] = selbsttestLiveTrick(m);
    co_await warteTon(ton, 2.5);

    e["danach"] = selbsttestLiveTrick(m);
    vergleich("angeworfenTaktMs", "angeworfenRate");
    m.backspin(0);
    co_await warteTon(ton, 0.3);

    e["imBackspinRate"] = ton.taktdaten(0).rate;
    co_await warteTon(ton, 2.7);

    e["nachBackspin"] = selbsttestLiveTrick(m);
    vergleich("backspinTaktMs", "backspinRate");
    m.plattenFaktor(0, 0.5);
    co_await warteTon(ton, 2.0);

    vergleich("halbTaktMs", "halbRate");
    m.plattenFaktor(0, 1.0);
    co_await warteTon(ton, 2.0);

    vergleich("33TaktMs", "33Rate");
    e["pegelOhneFilter"] = co_await Pegelmittel(ton, 0);

    m.filterSetzen(0, 0.0f);
    co_await warteTon(ton, 0.5);
    e["pegelTiefpass"] = co_await Pegelmittel(ton, 0);

    m.filterSetzen(0, 1.0f);
    co_await warteTon(ton, 0.5);
    e["pegelHochpass"] = co_await Pegelmittel(ton, 0);

    m.filterSetzen(0, 0.5f);
    co_await warteTon(ton, 1.0);
    e["summeMitte"] = co_await Pegelmittel(ton, std::nullopt);

    // Track 1 lies on side A: fully on B fades it out.
    ton.crossfader(1.0, Crossfader::Kurve::hart);
    co_await warteTon(ton, 0.3);
    e["summeGanzRechts"] = co_await Pegelmittel(ton, std::nullopt);

    ton.crossfader(-1.0, Crossfader::Kurve::hart);
    co_await warteTon(ton, 0.3);
    e["summeGanzLinks"] = co_await Pegelmittel(ton, std::nullopt);

    ton.crossfader(m.crossfader(), kurveAusEinstellung());
    schreibe(e, datei);
}

}  // namespace

void live(AppModell& modell, std::filesystem::path datei) { liveAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
