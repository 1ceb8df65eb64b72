// What the self-test mode registers with the model's start-up, the two
// launch hooks that live here (the window size and the smoothness sampling),
// how a task-style driver ends when it throws, and the wait on the engine's
// clock.

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "AppDelegat.h"
#include "AppModell.h"
#include "Selbsttest.h"
#include "Tonmaschine.h"
#include "Tonprotokoll.h"

namespace Selbsttest {

namespace {

using Treiber = void (*)(AppModell&, std::filesystem::path);

// The close test runs only with an application delegate to ask through.
void schliessenMitDelegat(AppModell&, std::filesystem::path datei) {
    if (AppDelegat::aktuell()) schliessen(std::move(datei));
}

struct Eintrag {
    const char* variable;
    Treiber treiber;
};

// The drivers built so far; the start-up's table says when each runs.
constexpr Eintrag kTreiber[] = {
    {"VINDORA_SYNCTEST", synchron}, {"VINDORA_KLICKZEIT", klickzeit}, {"VINDORA_SESSIONTEST", session},
    {"VINDORA_GLATTTEST", glatt},   {"VINDORA_LIVETEST", live},       {"VINDORA_SYNCPRUEF", syncPruef},
    {"VINDORA_TASTENTEST", starten},
    {"VINDORA_SCHLIESSTEST", schliessenMitDelegat},
    {"VINDORA_AXTEST", [](AppModell&, std::filesystem::path d) { bedienungshilfen(std::move(d)); }},
    {"VINDORA_REGLERTEST", regler},
    {"VINDORA_STRICHTEST", strichZiehen},
    {"VINDORA_AUTOSLICETEST", autoslice},
    {"VINDORA_EINSTEST", eins},
    {"VINDORA_STILLETEST", stille},
    // Operations, crate, start-up, swap, light organ, filing, listening.
    {"VINDORA_BEDIENTEST", bedienung}, {"VINDORA_KISTENTEST", kiste}, {"VINDORA_KISTENFRISCH", kisteFrisch},
    {"VINDORA_STARTTEST", start}, {"VINDORA_LICHTTEST", licht}, {"VINDORA_WECHSELTEST", wechsel},
    {"VINDORA_ABLEGETEST", ablegen}, {"VINDORA_SESSIONANHOERTEST", sessionAnhoeren},
    // The picture side.
    {"VINDORA_VIDEOTEST", video}, {"VINDORA_KAMERATEST", kamera},
    {"VINDORA_VIDEOSHOW", videoShow},
    {"VINDORA_HANDBUCH", handbuch}, {"VINDORA_STOREFOTOS", storefotos},
    {"VINDORA_EINFUEHRUNGSTEST", einfuehrung},
    // The two pictures.
    {"VINDORA_EINSTELLUNGEN", einstellungenBild}, {"VINDORA_VUBILD", vuBildSchreiben},
};

Wert alsWert(const std::optional<Glaette>& g) {
    if (!g) return nullptr;
    return Objekt{{"mittel", g->mittel}, {"streuung", g->streuung}, {"relativ", g->relativ},
                  {"stillstand", g->stillstand}};
}

Aufgabe glattAblauf(QPointer<AppModell> modell, std::filesystem::path datei) {
    std::vector<double> roh, weich;
    roh.reserve(240);
    weich.reserve(240);
    const double start = jetzt();
    for (;;) {
        co_await warte(1.0 / 60.0);
        if (!modell) co_return;
        if (jetzt() - start >= 3.0) break;
        const Livewerte& l = modell->live();
        roh.push_back(l.anteil.empty() ? 0.0 : l.anteil[0]);
        weich.push_back(l.anteilJetzt(0, modell->medienzeit()));
    }
    const Ergebnis e{{"roh", alsWert(glaette(roh))},
                     {"glatt", alsWert(glaette(weich))},
                     {"proben", static_cast<int64_t>(roh.size())}};
    ablegen(e, datei);
}

}  // namespace

namespace {

// Looks again until the engine clock reaches `ziel`: about when the rest
// would be rendered at the engine's own pace, at most 10 ms apart.
void tonNachsehen(const Tonmaschine* ton, int64_t ziel, int64_t zuletzt, double seit, std::function<void()> dann) {
    const int64_t z = ton->zaehler();
    const double j = jetzt();
    if (z >= ziel) {
        dann();
        return;
    }
    if (z != zuletzt) {
        zuletzt = z;
        seit = j;
    } else if (j - seit >= TonWarten::kStillstandSekunden) {
        dann();
        return;
    }
    const double rest = static_cast<double>(ziel - z) / ton->abtastrate();
    spaeter(std::clamp(rest, 0.001, 0.01),
            [=, dann = std::move(dann)] { tonNachsehen(ton, ziel, zuletzt, seit, dann); });
}

}  // namespace

void tonSpaeter(const Tonmaschine& ton, double sekunden, std::function<void()> dann) {
    const Tonmaschine* t = &ton;
    const double s = std::isfinite(sekunden) ? std::max(sekunden, 0.0) : 0.0;
    const int64_t anfang = t->zaehler();
    const int64_t ziel = anfang + std::llround(s * t->abtastrate());
    // First the nominal time: an engine that keeps pace is looked at once.
    spaeter(s, [=, dann = std::move(dann)] { tonNachsehen(t, ziel, anfang, jetzt(), dann); });
}

void TonWarten::await_suspend(std::coroutine_handle<> h) const {
    tonSpaeter(ton, sekunden, [h] { h.resume(); });
}

void Aufgabe::promise_type::unhandled_exception() noexcept {
    // A driver that throws ends there; the program goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        Tonprotokoll::schreibe(std::string("Selbsttest: Ablauf abgebrochen: ") + e.what());
    } catch (...) {
        Tonprotokoll::schreibe("Selbsttest: Ablauf abgebrochen");
    }
}

void anmelden(AppModell& modell) {
    for (const Eintrag& e : kTreiber) {
        const Treiber t = e.treiber;
        modell.startHakenSetzen(e.variable, [t](AppModell& m, const std::string& wert) { t(m, wert); });
    }
    modell.startHakenSetzen("VINDORA_FENSTER", [](AppModell&, const std::string& wert) {
        if (const auto g = AppModell::fenstergroesse(wert)) fenstergroesse(g->first, g->second);
    });
}

void fenstergroesse(double breite, double hoehe) {
    QWidget* fenster = hauptfenster();
    if (!fenster) return;
    // Finite by the reading of the variable; kept within what a window can be.
    auto ganz = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 100000.0))); };
    fenster->setGeometry(40, 40, ganz(breite), ganz(hoehe));
    fenster->repaint();
    fenster->raise();
}

std::optional<Glaette> glaette(std::span<const double> reihe) {
    if (reihe.size() < 2) return std::nullopt;
    const size_t n = reihe.size() - 1;
    std::vector<double> d(n);
    for (size_t k = 0; k < n; ++k) {
        double s = reihe[k + 1] - reihe[k];
        if (s < -0.5) s += 1.0;  // the loop wrapped
        if (s > 0.5) s -= 1.0;
        d[k] = s;
    }
    const double nn = static_cast<double>(n);
    double summe = 0.0;
    for (const double s : d) summe += s;
    Glaette g;
    g.mittel = summe / nn;
    double quadrate = 0.0;
    int64_t still = 0;
    for (const double s : d) {
        quadrate += (s - g.mittel) * (s - g.mittel);
        if (s == 0.0) ++still;
    }
    g.streuung = std::sqrt(quadrate / nn);
    g.relativ = g.streuung / std::max(std::abs(g.mittel), 1e-9);
    g.stillstand = static_cast<double>(still) / nn;
    return g;
}

void glatt(AppModell& modell, std::filesystem::path datei) { glattAblauf(QPointer<AppModell>(&modell), std::move(datei)); }

}  // namespace Selbsttest
