/*
 * Tests how the service container chooses a registration, builds and keeps what the factories
 * return and reports failures, and then the core module that registers real services in it. Every
 * test fills a Behaelter of its own and reads it back by type, with or without a name, so no state
 * passes between tests. Many factories count or number what they build, which lets a test tell a
 * kept object from a new one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Behaelter.h"
#include "KernModul.h"
#include "Metronom.h"
#include "Schnalzerkennung.h"

namespace {

// Stand-ins: a plain service, an interface with two implementations, and
// two services that need each other.
struct Verteiler {
    // Set by some factories to show which of them built the object, or what it saw while building.
    int nummer = 0;
};
struct Darstellung {
    virtual ~Darstellung() = default;
    virtual std::string art() const = 0;
};
struct Welle final : Darstellung {
    std::string art() const override { return "welle"; }
};
struct Farbe final : Darstellung {
    std::string art() const override { return "farbe"; }
};
struct Henne {};
struct Ei {};
struct Wert {
    int x = 0;
};

}  // namespace

VINDORA_DIENST(Verteiler);
VINDORA_DIENST(Darstellung);
// Welle is declared as a service of its own because a test asks for it directly; Farbe is only
// ever requested as a Darstellung.
VINDORA_DIENST(Welle);
VINDORA_DIENST(Henne);
VINDORA_DIENST(Ei);
// Declared through the other macro: LebensdauerUndWerte expects every request for a Wert to give a
// separate copy.
VINDORA_WERTDIENST(Wert);

namespace {

// Turns an expected BehaelterFehler into a value that can be compared. Exceptions of other types
// pass through and fail the test. If nothing is thrown, the failure is recorded and a placeholder
// is returned, because ADD_FAILURE does not leave the function.
template <class F>
BehaelterFehler fehlerVon(F&& f) {
    try {
        f();
    } catch (const BehaelterFehler& e) {
        return e;
    }
    ADD_FAILURE() << "kein BehaelterFehler";
    return BehaelterFehler(BehaelterFehler::Art::zyklus, "");
}

}  // namespace

TEST(Behaelter, FehlerTexte) {
    Behaelter b;
    b.registriere<Darstellung>("welle", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
    // This factory returns a null pointer, which the container must report just like a missing
    // registration.
    b.registriere<Ei>("", Lebensdauer::einzeln, [](Behaelter&) { return std::shared_ptr<Ei>(); });

    struct Fall {
        const char* was;
        std::function<void()> aufruf;
        BehaelterFehler::Art art;
        std::string text;
    };
    // The text names the requested type, and the requested name in quotes if there is one. The
    // last case shows that the lookup goes by the type used at registration: the object is a
    // Welle, but it was registered as a Darstellung only.
    const std::vector<Fall> faelle{
        {"leer", [&] { b.aufloese<Verteiler>(); }, BehaelterFehler::Art::nichtRegistriert,
         "Kein Dienst fuer Verteiler registriert"},
        {"unbekannter Name", [&] { b.aufloese<Darstellung>("spektrum"); }, BehaelterFehler::Art::nichtRegistriert,
         "Kein Dienst fuer Darstellung \u201Espektrum\u201C registriert"},
        {"Fabrik ohne Ergebnis", [&] { b.aufloese<Ei>(); }, BehaelterFehler::Art::nichtRegistriert,
         "Kein Dienst fuer Ei registriert"},
        {"Implementierung nur unter der Schnittstelle", [&] { b.aufloese<Welle>(); },
         BehaelterFehler::Art::nichtRegistriert, "Kein Dienst fuer Welle registriert"},
    };
    for (const auto& f : faelle) {
        const auto e = fehlerVon(f.aufruf);
        EXPECT_EQ(e.art(), f.art) << f.was;
        EXPECT_EQ(std::string(e.what()), f.text) << f.was;
        EXPECT_EQ(e.beschreibung(), f.text) << f.was;
    }
    // Equality covers both the kind and the text; the second check differs in the kind alone.
    EXPECT_EQ(BehaelterFehler(BehaelterFehler::Art::zyklus, "A"), BehaelterFehler(BehaelterFehler::Art::zyklus, "A"));
    EXPECT_FALSE(BehaelterFehler(BehaelterFehler::Art::zyklus, "A") ==
                 BehaelterFehler(BehaelterFehler::Art::nichtRegistriert, "A"));
}

TEST(Behaelter, ZyklenWerdenErkanntUndDerBehaelterBleibtBrauchbar) {
    Behaelter b;
    // Its own type under another name is a cycle too.
    b.registriere<Henne>("andere", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Henne>(); });
    // While the unnamed Henne is being built it asks for "andere", whose own factory needs
    // nothing. That still counts as a cycle, since the check goes by type and not by name.
    b.registriere<Henne>("", Lebensdauer::einzeln, [](Behaelter& b) {
        b.aufloese<Henne>("andere");
        return std::make_shared<Henne>();
    });
    b.registriere<Ei>("", Lebensdauer::jeAnfrage, [](Behaelter& b) {
        b.aufloese<Henne>();
        return std::make_shared<Ei>();
    });
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Verteiler>(); });

    const auto direkt = fehlerVon([&] { b.aufloese<Henne>(); });
    EXPECT_EQ(direkt, BehaelterFehler(BehaelterFehler::Art::zyklus, "Henne"));
    EXPECT_EQ(std::string(direkt.what()), "Zyklische Abhaengigkeit beim Aufloesen von Henne");
    // Reached through another service; the failure passes out unchanged.
    EXPECT_EQ(fehlerVon([&] { b.aufloese<Ei>(); }), BehaelterFehler(BehaelterFehler::Art::zyklus, "Henne"));
    // The in-progress set was restored on the way out.
    EXPECT_NO_THROW(b.aufloese<Verteiler>());
    // Asked for on its own, "andere" can be built, so the failure above came only from Henne being
    // in progress.
    EXPECT_NO_THROW(b.aufloese<Henne>("andere"));
}

// The first attempt throws and the second succeeds. The factory's own exception must arrive with
// its type, not wrapped in a BehaelterFehler, and the failed attempt must leave nothing behind
// that stops the second; hence exactly two attempts.
TEST(Behaelter, FabrikFehlerGehenDurchUndNichtsWirdGemerkt) {
    Behaelter b;
    int versuche = 0;
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [&](Behaelter&) -> std::shared_ptr<Verteiler> {
        if (++versuche == 1) throw std::runtime_error("Geraet fehlt");
        return std::make_shared<Verteiler>();
    });
    EXPECT_THROW(b.aufloese<Verteiler>(), std::runtime_error);
    EXPECT_NE(b.aufloese<Verteiler>(), nullptr);
    EXPECT_EQ(versuche, 2);
}

TEST(Behaelter, NeuesteRegistrierungGewinnt) {
    Behaelter b;
    b.registriere<Darstellung>("welle", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
    b.registriere<Darstellung>("farbe", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Farbe>(); });
    // Without a name the newest entry of the type answers, whatever name it was registered under;
    // the older one stays reachable by its name.
    EXPECT_EQ(b.aufloese<Darstellung>()->art(), "farbe");
    EXPECT_EQ(b.aufloese<Darstellung>("welle")->art(), "welle");

    int gebaut = 0;
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [&](Behaelter&) {
        auto v = std::make_shared<Verteiler>();
        v->nummer = ++gebaut;
        return v;
    });
    const auto erster = b.aufloese<Verteiler>();
    EXPECT_EQ(b.aufloese<Verteiler>(), erster);
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [&](Behaelter&) {
        auto v = std::make_shared<Verteiler>();
        // gebaut is 1 after the first factory, so this one gives 100 + 2 = 102. Any other number
        // would mean that a factory ran too often.
        v->nummer = 100 + ++gebaut;
        return v;
    });
    // The new registration also replaces the object already kept. erster still holds the old one,
    // so its address cannot be reused and the comparison is meaningful.
    const auto zweiter = b.aufloese<Verteiler>();
    EXPECT_NE(zweiter, erster);
    EXPECT_EQ(zweiter->nummer, 102);
    EXPECT_EQ(b.aufloese<Verteiler>(), zweiter);
}

TEST(Behaelter, LebensdauerUndWerte) {
    Behaelter b;
    b.registriere<Verteiler>("", Lebensdauer::jeAnfrage, [](Behaelter&) { return std::make_shared<Verteiler>(); });
    // Both temporaries live until the comparison is done, so two separate objects cannot share an
    // address.
    EXPECT_NE(b.aufloese<Verteiler>(), b.aufloese<Verteiler>());

    b.registriereInstanz<Wert>("", std::make_shared<Wert>(Wert{7}));
    // Changes the received copy, then asks again: the registered value must still be 7.
    auto kopie = b.aufloese<Wert>();
    kopie->x = 99;
    EXPECT_EQ(b.aufloese<Wert>()->x, 7);
}

TEST(Behaelter, AlleNamenUndRegistrierung) {
    Behaelter b;
    EXPECT_FALSE(b.istRegistriert<Darstellung>());
    EXPECT_TRUE(b.aufloeseAlle<Darstellung>().empty());
    b.registriere<Darstellung>("welle", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
    EXPECT_TRUE(b.istRegistriert<Darstellung>());
    b.registriere<Darstellung>("", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Farbe>(); });
    b.registriere<Darstellung>("welle", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
    // Entries without a name are left out, and a name registered twice is listed twice.
    EXPECT_EQ(b.namen<Darstellung>(), (std::vector<std::string>{"welle", "welle"}));

    std::vector<std::string> arten;
    for (const auto& d : b.aufloeseAlle<Darstellung>()) arten.push_back(d->art());
    // All three entries are resolved in the order of registration, including the unnamed one and
    // the older "welle" that a request by name would no longer reach.
    EXPECT_EQ(arten, (std::vector<std::string>{"welle", "farbe", "welle"}));

    // A collecting factory sees what is registered when it first runs, and no later entry.
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [](Behaelter& b) {
        auto v = std::make_shared<Verteiler>();
        v->nummer = static_cast<int>(b.aufloeseAlle<Darstellung>().size());
        return v;
    });
    EXPECT_TRUE(b.namen<Verteiler>().empty());
    EXPECT_EQ(b.aufloese<Verteiler>()->nummer, 3);
    b.registriere<Darstellung>("farbe", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Farbe>(); });
    // A fourth Darstellung exists by now, but the Verteiler was built once with the count 3 and is
    // kept.
    EXPECT_EQ(b.aufloese<Verteiler>()->nummer, 3);
}

// The factory adds 50 entries while aufloeseAlle is running. Only the entry present at the start
// is resolved; walking the growing list would give 51 results. The names then show that all 50
// were added.
TEST(Behaelter, FabrikDarfWaehrendDesAufloesensRegistrieren) {
    Behaelter b;
    b.registriere<Darstellung>("", Lebensdauer::einzeln, [](Behaelter& b) {
        for (int i = 0; i < 50; ++i)
            b.registriere<Darstellung>("spaet", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
        return std::make_shared<Farbe>();
    });
    EXPECT_EQ(b.aufloeseAlle<Darstellung>().size(), 1u);
    EXPECT_EQ(b.namen<Darstellung>().size(), 50u);
}

// Eight threads register one type while resolving a single instance of another. The Verteiler must
// be built exactly once, later registrations of Darstellung must not discard it, and none of the 8
// * 100 = 800 entries may be lost.
TEST(Behaelter, MehrereThreads) {
    Behaelter b;
    std::atomic<int> gebaut{0};
    b.registriere<Verteiler>("", Lebensdauer::einzeln, [&](Behaelter&) {
        ++gebaut;
        return std::make_shared<Verteiler>();
    });
    std::vector<std::thread> faeden;
    // Sized before the threads start, and thread i writes only slot i, so the results need no
    // lock; they are read after the joins.
    std::vector<std::shared_ptr<Verteiler>> ergebnisse(8);
    for (int i = 0; i < 8; ++i)
        faeden.emplace_back([&, i] {
            for (int j = 0; j < 100; ++j) {
                b.registriere<Darstellung>("", Lebensdauer::einzeln, [](Behaelter&) { return std::make_shared<Welle>(); });
                ergebnisse[i] = b.aufloese<Verteiler>();
            }
        });
    for (auto& f : faeden) f.join();
    EXPECT_EQ(gebaut.load(), 1);
    for (const auto& e : ergebnisse) EXPECT_EQ(e, ergebnisse[0]);
    EXPECT_EQ(b.aufloeseAlle<Darstellung>().size(), 800u);
}

TEST(KernModul, RegistriertKonfigurationUndTaktdienste) {
    // Two rates are tried, so a service built with a fixed rate would fail in one of the rounds.
    for (double rate : {48000.0, 44100.0}) {
        Behaelter b;
        const KernModul kern{Kernkonfiguration{rate, 5, 60.0, 360}};
        b.registriere({&kern});

        EXPECT_EQ(b.aufloese<Kernkonfiguration>()->spuren, 5);
        EXPECT_EQ(b.aufloese<Kernkonfiguration>()->segmente, 360);
        const auto metronom = b.aufloese<Metronom>();
        EXPECT_EQ(metronom->abtastrate(), rate);
        EXPECT_EQ(b.aufloese<Metronom>(), metronom);
        const auto schnalz = b.aufloese<Schnalzerkennung>();
        EXPECT_EQ(schnalz->abtastrate(), rate);
        EXPECT_EQ(schnalz->blockLaenge(), 256);
        EXPECT_TRUE(b.namen<Metronom>().empty());

        // A rebuild at another rate registers a further module; its services win.
        const KernModul neu{Kernkonfiguration{96000.0, 5, 60.0, 360}};
        // The services of the first module were already built and kept. The newer registrations
        // must replace them, so the metronome is a new object and every rate read afterwards is
        // 96000.
        b.registriere({&neu});
        EXPECT_NE(b.aufloese<Metronom>(), metronom);
        EXPECT_EQ(b.aufloese<Metronom>()->abtastrate(), 96000.0);
        EXPECT_EQ(b.aufloese<Schnalzerkennung>()->abtastrate(), 96000.0);
        EXPECT_EQ(b.aufloese<Kernkonfiguration>()->abtastrate, 96000.0);
    }
}
