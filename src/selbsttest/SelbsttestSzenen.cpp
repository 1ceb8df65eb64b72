// The screenshot scenes: the manual scenes (VINDORA_HANDBUCH), the eight
// store pictures (VINDORA_STOREFOTOS) and the introduction test
// (VINDORA_EINFUEHRUNGSTEST), each with a handshake folder as its value.
// For every scene the driver sets the program up, lets the views settle,
// announces the scene with "<scene>.bereit" and waits until a separate
// screenshot program answers with "<scene>.fertig", or gives up.

#include <QWidget>

#include <fstream>
#include <string>
#include <system_error>

#include "AppModell.h"
#include "Selbsttest.h"

namespace Selbsttest {

namespace {

namespace fs = std::filesystem;

// An empty file; an existing one is overwritten, an error ignored.
void leereDatei(const fs::path& pfad) { std::ofstream d(pfad, std::ios::trunc); }

// Announces the scene and waits for the answer, at most `grenze` waits of
// 0.1 s. The views keep drawing meanwhile.
struct Handschlag {
    fs::path ordner;
    std::string szene;
    int grenze;
    int gewartet = 0;
    bool await_ready() {
        leereDatei(ordner / (szene + ".bereit"));
        return beantwortet();
    }
    void await_suspend(std::coroutine_handle<> h) { weiter(h); }
    void await_resume() const noexcept {}

    bool beantwortet() const {
        std::error_code f;
        return fs::exists(ordner / (szene + ".fertig"), f);
    }
    void weiter(std::coroutine_handle<> h) {
        spaeter(0.1, [this, h] {
            if (beantwortet() || ++gewartet >= grenze) {
                h.resume();
                return;
            }
            weiter(h);
        });
    }
};

Handschlag szene(const fs::path& ordner, std::string name, int grenze) {
    return Handschlag{ordner, std::move(name), grenze};
}

void nachVorn() {
    if (QWidget* f = hauptfenster()) {
        f->raise();
        f->activateWindow();
    }
}

// The introduction on page `seite` (from 0).
void seiteZeigen(AppModell& m, int64_t seite) { m.einfuehrungBlaettern(seite - m.einfuehrungSeite()); }

Aufgabe handbuchAblauf(AppModell& m, fs::path ordner) {
    constexpr int L = 100;
    co_await warte(2.0);
    nachVorn();
    m.alleSpielen();
    co_await warte(2.6);
    co_await szene(ordner, "haupt", L);
    m.kisteOffenSetzen(0);
    co_await warte(1.4);
    co_await szene(ordner, "kiste", L);
    m.kisteOffenSetzen(std::nullopt);
    co_await warte(0.6);
    m.taktstricheOeffnen(1);
    co_await warte(2.5);
    co_await szene(ordner, "taktstriche", L);
    m.taktstrichBlattSetzen(std::nullopt);
    co_await warte(0.8);
    leereDatei(ordner / "ende");
}

Aufgabe storefotosAblauf(AppModell& m, fs::path ordner) {
    constexpr int L = 150;
    co_await warte(2.0);
    nachVorn();
    const EffektArt arten[] = {EffektArt::delay, EffektArt::hall, EffektArt::delay, EffektArt::hall};
    for (int64_t i = 0; i < 4; ++i) {
        m.effektArt(i, arten[i]);
        m.effektAnteil(i, 0.45f);
    }
    m.alleSpielen();
    co_await warte(3.0);
    co_await szene(ordner, "1-spielen", L);

    m.darstellungSetzen("spektrum");
    m.ringeVeralten();
    co_await warte(2.0);
    co_await szene(ordner, "2-spektrum", L);

    m.darstellungSetzen("wellenform");
    m.ringeVeralten();
    m.plattenFaktor(1, 1.35);
    m.filterSetzen(2, 0.25f);
    m.filterSetzen(3, 0.72f);
    m.effektAnteil(3, 0.8f);
    co_await warte(2.5);
    co_await szene(ordner, "3-live", L);

    m.plattenFaktor(1, 1.0);
    m.filterSetzen(2, 0.5f);
    m.filterSetzen(3, 0.5f);
    m.kisteOffenSetzen(0);
    co_await warte(1.5);
    co_await szene(ordner, "4-kiste", L);

    m.kisteOffenSetzen(std::nullopt);
    co_await warte(0.6);
    m.taktstricheOeffnen(1);
    co_await warte(2.5);
    co_await szene(ordner, "5-taktstriche", L);

    m.taktstrichBlattSetzen(std::nullopt);
    co_await warte(0.8);
    m.sessionTaste();
    co_await warte(3.0);
    co_await szene(ordner, "6-session", L);

    m.sessionTaste();
    co_await warte(0.5);
    // On its first page; the card opens with the view's own ease-out.
    m.einfuehrungZeigen();
    co_await warte(1.0);
    co_await szene(ordner, "7-einfuehrung", L);

    seiteZeigen(m, 2);
    co_await warte(0.8);
    co_await szene(ordner, "8-scratchen", L);

    m.einfuehrungSchliessen();
    leereDatei(ordner / "ende");
}

Aufgabe einfuehrungAblauf(AppModell& m, fs::path ordner) {
    constexpr int L = 100;
    co_await warte(2.0);
    nachVorn();
    Ergebnis e;
    e["offenBeimStart"] = m.einfuehrungOffen();
    for (int64_t n = 1; n <= AppModell::kEinfuehrungSeiten; ++n) {
        seiteZeigen(m, n - 1);
        co_await warte(0.6);
        co_await szene(ordner, "seite" + std::to_string(n), L);
    }
    seiteZeigen(m, 0);
    const Spurzustand vorher = m.spur(0).zustand;
    // Queued behind waiting events: through the normal dispatch and the
    // program's key handling, like a player's key. Only into the main window.
    auto druecken = [](Taste t) {
        if (QWidget* f = hauptfenster()) taste(t, true, f);
    };
    druecken(Taste::eins);
    co_await warte(0.5);
    e["taste1SchaltetNicht"] = m.spur(0).zustand == vorher;
    druecken(Taste::zeilenende);
    co_await warte(0.4);
    e["returnBlaettert"] = m.einfuehrungSeite() == 1;
    druecken(Taste::escape);
    co_await warte(0.5);
    e["escSchliesst"] = !m.einfuehrungOffen();
    schreibe(e, ordner / "ergebnis.json");
}

}  // namespace

void handbuch(AppModell& modell, std::filesystem::path ordner) { handbuchAblauf(modell, std::move(ordner)); }
void storefotos(AppModell& modell, std::filesystem::path ordner) { storefotosAblauf(modell, std::move(ordner)); }
void einfuehrung(AppModell& modell, std::filesystem::path ordner) { einfuehrungAblauf(modell, std::move(ordner)); }

}  // namespace Selbsttest
