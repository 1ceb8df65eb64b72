// The camera test (VINDORA_KAMERATEST): the camera switched on through the
// model, its preview, a loop recorded on turntable 5 with two clicks about
// three seconds apart, what the model made of it, and the camera off again.

#include <QImage>

#include <memory>
#include <string>

#include "AppModell.h"
#include "Kameraaufnahme.h"
#include "Selbsttest.h"
#include "Videoplatte.h"

namespace Selbsttest {

namespace {

// Counted from 0, so 4 is turntable 5; the same index serves the clicks, the track state and the
// live seconds.
constexpr int64_t kSpur = 4;

std::string groesse(const QImage& b) { return std::to_string(b.width()) + "x" + std::to_string(b.height()); }

// The file path is taken by value so that the coroutine frame owns it across the waits; the model
// is only referenced and must outlive the run.
Aufgabe kameraAblauf(AppModell& m, std::filesystem::path datei) {
    Ergebnis e;
    for (int i = 0; i < 300 && !m.laeuft(); ++i) co_await warte(0.1);
    using Art = Tonmaschine::Mikrofonstatus::Art;
    // At most 600 pauses of 0.1 s, about a minute. A refusal does not end the wait early, and the
    // run goes on without permission, with the status noted.
    for (int i = 0; i < 600 && m.mikrofonStatus().art != Art::erlaubt; ++i) co_await warte(0.1);
    e["mikrofon"] = mikrofonText(m.mikrofonStatus());

    m.kameraUmschalten();
    for (int i = 0; i < 600 && !m.kameraAn(); ++i) co_await warte(0.1);
    e["kameraAn"] = m.kameraAn();
    e["kameraMeldung"] = m.meldung().toStdString();
    // Without a camera the results so far are written and the run ends, so "fertig" is missing
    // from them.
    if (!m.kameraAn()) {
        schreibe(e, datei);
        co_return;
    }

    // Gives a null image while there is no camera object, so the loop below waits alike for the
    // camera and for its first picture.
    auto vorschau = [&m] { return m.kamera() ? m.kamera()->letztes() : QImage(); };
    for (int i = 0; i < 50 && vorschau().isNull(); ++i) co_await warte(0.1);
    const QImage v = vorschau();
    e["vorschauBild"] = v.isNull() ? std::string("nil") : groesse(v);

    const double start = jetzt();
    m.klick(kSpur);
    for (int i = 0; i < 60 && m.spur(kSpur).zustand != Spurzustand::aufnahme; ++i) co_await warte(0.05);
    // The wait above gives up after 60 pauses of 0.05 s; without a recording this is merely the
    // time spent waiting, 3000 ms or more.
    e["aufnahmeNachMs"] = static_cast<int64_t>((jetzt() - start) * 1000.0);
    co_await warte(3.0);
    m.klick(kSpur);
    for (int i = 0; i < 100 && !m.video(); ++i) co_await warte(0.1);

    const Livewerte& l = m.live();
    const double sekunden = l.sekunden.size() > kSpur ? l.sekunden[kSpur] : 0.0;
    const std::shared_ptr<const Videoplatte> platte = m.video();
    const int64_t bilder = platte ? static_cast<int64_t>(platte->bilder().size()) : 0;
    e["zustand"] = zustandsName(m.spur(kSpur).zustand);
    e["schleifeSekunden"] = sekunden;
    e["bilder"] = bilder;
    e["bildgroesse"] = platte && !platte->bilder().empty() ? groesse(platte->bilder().front()) : std::string("nil");
    e["quelle"] = platte ? platte->quelle() : std::string("nil");
    // Guards the division: 90 pictures over 3.0 s give 30.0, while a missing loop length gives 0.
    if (sekunden > 0.0) {
        e["bilderJeSekunde"] = static_cast<double>(bilder) / sekunden;
    } else {
        e["bilderJeSekunde"] = int64_t{0};
    }
    e["meldung"] = m.meldung().toStdString();

    m.kameraUmschalten();
    e["kameraAus"] = !m.kameraAn();
    e["fertig"] = true;
    schreibe(e, datei);
}

}  // namespace

std::string mikrofonText(const Tonmaschine::Mikrofonstatus& s) {
    using Art = Tonmaschine::Mikrofonstatus::Art;
    switch (s.art) {
        case Art::offen: return "offen";
        case Art::erlaubt: return "erlaubt";
        case Art::verweigert: return "verweigert";
        case Art::fehler: return "fehler(\"" + s.text + "\")";
    }
    return "offen";
}

void kamera(AppModell& modell, std::filesystem::path datei) { kameraAblauf(modell, std::move(datei)); }

}  // namespace Selbsttest
