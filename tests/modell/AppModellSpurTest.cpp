// Track commands and the one-step undo, through the model on the offline
// engine.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>

#include "Einstellungen.h"
#include "ModellHilfen.h"

using modell::Aufbau;

namespace {

// Checks track commands in up to three places: the model's own copy from spur(), the message line
// from meldung(), and the log. Most tests load a loop with spielt(), issue commands, and call
// tick() where the engine's state must first reach the model's copy. Where a value has to arrive
// in the engine too, it is read there through gesperrt(), and sperrungen() serves as a witness
// that a command went to the engine at all. Settings are emptied before and after each test, so
// one written by a test cannot reach the next.
class AppModellSpurTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// A loop that plays on track `i`, mirrored into the model by a tick.
void spielt(Aufbau& a, int64_t i, const std::vector<float>& werte) {
    a.m->tonmaschine().laden(i, werte, false);
    a.m->tick();
    // A fatal assertion leaves only this helper, not the test that called it, so after a failure
    // here the test runs on and may report follow-up errors.
    ASSERT_EQ(a.m->spur(i).zustand, Spurzustand::wiedergabe);
}

// Waits, with the event loop running, until `bedingung` holds; false after 3 s.
template <class B>
bool warten(B bedingung) {
    QElapsedTimer uhr;
    uhr.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events. The 20 ms limit on each round keeps a full event queue from holding up
    // the check of the 3 s limit.
    while (!bedingung()) {
        if (uhr.elapsed() > 3000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST_F(AppModellSpurTest, KlickOhneMikrofon) {
    using Art = Tonmaschine::Mikrofonstatus::Art;
    struct Fall {
        const char* name;
        std::map<std::string, std::string> env;
        std::optional<std::string> startFehler;
        Art status;
    };
    // Two ways of having no input, one through the environment and one through a failing start,
    // must end in the same message; the third row is the counter-check.
    const Fall faelle[] = {
        {"verweigert", {{"VINDORA_OHNE_MIKRO", "1"}}, std::nullopt, Art::verweigert},
        {"fehler", {}, std::string("kein Eingang"), Art::fehler},
        {"erlaubt", {}, std::nullopt, Art::erlaubt},
    };
    const std::string satz =
        "Ohne Mikrofon keine Aufnahme. Audio-Eingang in den Einstellungen unter „Audio“ wählen.";
    for (const Fall& f : faelle) {
        auto env = f.env;
        // With a tempo a click leads to wartet, as WartetMitTempoAufDenSchlag shows. The allowed
        // case expects aufnahme at once, so the model must begin without one.
        env.emplace("VINDORA_OHNE_STARTTEMPO", "1");
        Aufbau a(48000.0, env);
        // Has to be set before starten(), because the microphone status is read straight after it.
        a.treiber->startFehlerMitEingang = f.startFehler;
        a.starten();
        ASSERT_EQ(a.m->mikrofonStatus().art, f.status) << f.name;
        // An old text in the line lets the test tell a click that clears it from one that never
        // touches it.
        a.m->meldungSetzen(QStringLiteral("alt"));
        a.m->klick(0);
        if (f.status == Art::erlaubt) {
            EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::aufnahme) << f.name;
            EXPECT_EQ(a.meldung(), "") << "a click clears the line";
            EXPECT_TRUE(a.protokolliert("Klick Spur 1: leer → aufnahme"));
        } else {
            EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::leer) << f.name;
            EXPECT_EQ(a.meldung(), satz) << f.name;
        }
        // A track holding a loop still works without the microphone.
        spielt(a, 1, modell::rauschen(24000));
        a.m->klick(1);
        EXPECT_EQ(a.m->spur(1).zustand, Spurzustand::pause) << f.name;
    }
}

TEST_F(AppModellSpurTest, KlickVorDemStartTutNichts) {
    // Built but without starten(), so the click finds no running engine and must leave both the
    // track and the message line alone.
    Aufbau a;
    a.m->klick(0);
    EXPECT_EQ(a.m->spur(0).zustand, Spurzustand::leer);
    EXPECT_EQ(a.meldung(), "");
}

TEST_F(AppModellSpurTest, KlickMitZusatztasten) {
    auto a = modell::gestartet();
    spielt(*a, 0, modell::rauschen(24000));
    a->m->klick(0, Zusatztasten::overdub());
    // The overdub flag is read only after a tick has brought it over from the engine; the delete
    // further down shows in the model at once.
    a->m->tick();
    EXPECT_TRUE(a->m->spur(0).overdub);
    a->m->klick(0, Zusatztasten::overdub() | Zusatztasten::loeschen());
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer) << "delete wins";
}

TEST_F(AppModellSpurTest, WartetMitTempoAufDenSchlag) {
    auto a = modell::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    a->m->klick(0);
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wartet);
    EXPECT_TRUE(a->protokolliert("Klick Spur 1: leer → wartet"));
}

TEST_F(AppModellSpurTest, OverdubUndSeinSchritt) {
    auto a = modell::gestartet();
    spielt(*a, 0, modell::rauschen(24000));
    a->m->klick(0);  // pause
    a->m->overdub(0);
    EXPECT_EQ(a->meldung(), "Overdub geht nur bei laufender Schleife.");
    // A refused overdub must not leave an undo step, or Ctrl+Z would offer to take back something
    // that never happened.
    EXPECT_FALSE(a->m->letzterSchritt());

    a->m->klick(0);  // plays again
    a->m->overdub(0);
    ASSERT_TRUE(a->m->letzterSchritt());
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Overdub Spur 1 widerrufen");
    a->m->tick();
    EXPECT_TRUE(a->m->spur(0).overdub);
    EXPECT_TRUE(a->m->spur(0).hatSicherung);
    // Noise from another seed than the loop's, so the recorded samples really differ and the
    // comparison after the undo proves that the old ones came back.
    a->spielenMitEingang(modell::rauschen(4096, 11));  // something goes on the loop
    a->m->tick();

    // Switching off keeps the stored step; the undo takes the overdub back.
    a->m->overdub(0);
    a->m->tick();
    EXPECT_FALSE(a->m->spur(0).overdub);
    ASSERT_TRUE(a->m->letzterSchritt());
    a->m->widerrufen();
    EXPECT_EQ(a->meldung(), "Overdub auf Spur 1 zurückgenommen.");
    // The generator gives the same samples for the same length and seed, so calling it again
    // yields the loop as it was loaded.
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(0).werte, modell::rauschen(24000));
    EXPECT_FALSE(a->m->letzterSchritt());
    // The per-track undo and the general one draw on the same backup: once widerrufen() has used
    // it, this one finds nothing and says so.
    a->m->rueckgaengig(0);
    EXPECT_EQ(a->meldung(), "Nichts zum Zurücknehmen auf Spur 1.");
}

TEST_F(AppModellSpurTest, LoeschenUndWiderrufen) {
    auto a = modell::gestartet();
    const auto werte = modell::rauschen(24000, 5);
    spielt(*a, 0, werte);
    a->m->lautstaerke(0, 0.5f);
    a->m->effektAnteil(0, 0.3f);
    a->m->effektArt(0, EffektArt::hall);
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Widerrufen");
    a->m->widerrufen();  // nothing stored: nothing happens
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe);

    a->m->loeschen(0);
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::leer);
    EXPECT_EQ(a->meldung(), "Spur 1 gelöscht. Strg+Z stellt sie wieder her.");
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Löschen Spur 1 widerrufen");
    // The undo must bring back the volume from the moment of deletion, 0.5, and not keep the 0.9
    // set in between.
    a->m->lautstaerke(0, 0.9f);  // a later change of the empty track
    a->m->widerrufen();
    EXPECT_EQ(a->meldung(), "Spur 1 wiederhergestellt.");
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Widerrufen");
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(0).werte, werte);
    EXPECT_FLOAT_EQ(a->m->spur(0).lautstaerke, 0.5f);
    EXPECT_FLOAT_EQ(a->m->spur(0).effektAnteil, 0.3f);
    EXPECT_EQ(a->m->spur(0).effektArt, EffektArt::hall);
    // The checks above read the model's copy; this one asks the engine itself. The tuple holds
    // plain values, so nothing refers to the engine's tracks once the call has returned.
    const auto [laut, anteil, art] = a->m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) {
        return std::tuple{v.spur(0).lautstaerke(), v.spur(0).effektAnteil(), v.spur(0).effektArt()};
    });
    EXPECT_FLOAT_EQ(laut, 0.5f);
    EXPECT_FLOAT_EQ(anteil, 0.3f);
    EXPECT_EQ(art, EffektArt::hall);
    // A tick takes the engine's state over again. Had only the model's copy been restored, the
    // track would fall out of wiedergabe here.
    a->m->tick();
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe) << "the engine plays it too";
}

TEST_F(AppModellSpurTest, LoeschenEinerInzwischenBelegtenSpurWirdNichtWiderrufen) {
    auto a = modell::gestartet();
    spielt(*a, 0, modell::rauschen(24000, 5));
    a->m->loeschen(0);
    const auto neu = modell::rauschen(30000, 6);
    spielt(*a, 0, neu);
    // The refused undo still uses up its step. The second call therefore does nothing, which shows
    // in the message line staying empty after it was cleared.
    a->m->widerrufen();
    EXPECT_EQ(a->meldung(), "Spur 1 ist inzwischen belegt, Löschen nicht widerrufen.");
    EXPECT_EQ(a->m->tonmaschine().abtastwerte(0).werte, neu);
    EXPECT_FALSE(a->m->letzterSchritt());
    a->m->meldungSetzen({});
    a->m->widerrufen();
    EXPECT_EQ(a->meldung(), "");
}

TEST_F(AppModellSpurTest, LoeschenOhneInhaltHinterlaesstNichts) {
    auto a = modell::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    a->m->klick(1);
    ASSERT_EQ(a->m->spur(1).zustand, Spurzustand::wartet);
    // Track 0 is empty and track 1 only waits for the beat. Neither holds samples, so deleting
    // gives no step and no message, but it does end the waiting.
    for (const int64_t i : {0, 1}) {
        a->m->loeschen(i);
        EXPECT_FALSE(a->m->letzterSchritt()) << i;
        EXPECT_EQ(a->meldung(), "") << i;
        EXPECT_EQ(a->m->spur(i).zustand, Spurzustand::leer);
    }
    spielt(*a, 2, modell::rauschen(24000));
    a->m->plattenFaktor(2, 1.35);
    a->m->loeschen(2);
    EXPECT_EQ(a->meldung(), "Spur 3 gelöscht. Strg+Z stellt sie wieder her.");
    // Deleting also resets the platter factor, here from 1.35 to 1.0.
    EXPECT_EQ(a->m->spur(2).platte, 1.0);
}

TEST_F(AppModellSpurTest, TempoFaktorWirdBegrenzt) {
    auto a = modell::gestartet();
    const struct {
        double ein, aus;
    } faelle[] = {{1.5, 1.12}, {0.5, 0.88}, {1.05, 1.05}, {std::nan(""), 1.12}, {1.12, 1.12}, {0.88, 0.88}};
    for (const auto& f : faelle) {
        a->m->tempoFaktor(1, f.ein);
        EXPECT_EQ(a->m->spur(1).tempoFaktor, f.aus) << f.ein;
        EXPECT_EQ(a->m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) { return v.spur(1).tempoFaktor(); }),
                  f.aus);
    }
}

TEST_F(AppModellSpurTest, PlattenFaktorImProtokoll) {
    auto a = modell::gestartet();
    const struct {
        double faktor;
        const char* wort;
    } faelle[] = {{1.35, "45"}, {0.5, "½"}, {1.0, "33"}, {1.2, "33"}, {0.75, "33"}, {1.21, "45"}, {0.74, "½"}};
    for (const auto& f : faelle) {
        // Several rows in a row expect the same word, so a line left over from the row before
        // would satisfy the check.
        a->protokoll.clear();
        a->m->plattenFaktor(0, f.faktor);
        EXPECT_EQ(a->m->spur(0).platte, f.faktor);
        EXPECT_TRUE(a->protokolliert(std::string("Spur 1: Platte ") + f.wort)) << f.faktor;
    }
}

TEST_F(AppModellSpurTest, LautstaerkeUndAnteilBleibenZwischenNullUndEins) {
    auto a = modell::gestartet();
    const struct {
        float ein, aus;
    } faelle[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.25f}};
    for (const auto& f : faelle) {
        a->m->lautstaerke(2, f.ein);
        a->m->effektAnteil(2, f.ein);
        EXPECT_EQ(a->m->spur(2).lautstaerke, f.aus) << f.ein;
        EXPECT_EQ(a->m->spur(2).effektAnteil, f.aus) << f.ein;
        const auto [laut, anteil] = a->m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) {
            return std::pair{v.spur(2).lautstaerke(), v.spur(2).effektAnteil()};
        });
        EXPECT_EQ(laut, f.aus);
        EXPECT_EQ(anteil, f.aus);
    }
}

// A knob drag writes one line, after it stops, with the final value.
TEST_F(AppModellSpurTest, LautstaerkeImProtokollNachDemDrehen) {
    auto a = modell::gestartet();
    for (const float v : {0.2f, 0.5f, 0.8f}) a->m->lautstaerke(0, v);
    EXPECT_EQ(a->zaehle("Lautstärke Spur 1"), 0);
    EXPECT_TRUE(warten([&] { return a->zaehle("Lautstärke Spur 1") > 0; }));
    // Gives a surplus second line the chance to arrive, so that the count of one below means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(a->zaehle("Lautstärke Spur 1"), 1);
    EXPECT_TRUE(a->protokolliert("Lautstärke Spur 1: 80"));
}

TEST_F(AppModellSpurTest, BremsenUndBackspin) {
    using Art = Schleifenspur::Kunststueck::Art;
    Einstellungen::bremsZeit.schreiben(1.5);
    const struct {
        bool slip;
        Art wieder;
        const char* zeile;
    } faelle[] = {{true, Art::wartetEins, "Spur 2 setzt auf der Eins wieder ein"},
                  {false, Art::keins, "Spur 2 läuft aus dem Stand an"}};
    for (const auto& f : faelle) {
        // Written before the model is built and started, and it decides how a braked track
        // returns: with slip it waits for the downbeat, without it the track starts from
        // standstill.
        Einstellungen::slip.schreiben(f.slip);
        auto a = modell::gestartet();
        // On a track without a loop neither command may write to the log, which the two counts
        // below check.
        a->m->bremsen(1);  // empty: nothing
        a->m->backspin(1);
        EXPECT_EQ(a->zaehle("Bremsen"), 0);
        EXPECT_EQ(a->zaehle("Backspin"), 0);
        spielt(*a, 1, modell::rauschen(48000));
        a->m->bremsen(1);
        EXPECT_TRUE(a->protokolliert("Bremsen Spur 2 (1.5 s)"));
        EXPECT_EQ(a->m->spur(1).kunststueck.art, Art::bremsen);
        a->m->bremsen(1);  // the brake key again: back on
        EXPECT_EQ(a->m->spur(1).kunststueck.art, f.wieder) << f.slip;
        EXPECT_TRUE(a->protokolliert(f.zeile)) << f.slip;
        a->m->backspin(1);
        EXPECT_EQ(a->m->spur(1).kunststueck, Schleifenspur::Kunststueck::backspin(1, 1));
        EXPECT_TRUE(a->protokolliert("Backspin Spur 2"));
        a->m->tick();
        EXPECT_EQ(a->m->spur(1).kunststueck.art, Art::backspin);
        EXPECT_EQ(a->m->spur(1).kunststueck.gesamt, 28800) << "the engine's own trick: 0.6 s";
    }
}

TEST_F(AppModellSpurTest, ScratchOhneDauerOderSchleifeTutNichts) {
    auto a = modell::gestartet();
    spielt(*a, 0, modell::rauschen(48000));
    const struct {
        int64_t spur;
        double umdrehungen, sekunden;
        bool wirkt;
    } faelle[] = {{0, 1.0, 0.0, false}, {0, 1.0, -0.1, false}, {0, 1.0, std::nan(""), false},
                  {1, 1.0, 0.1, false},  {0, std::nan(""), 0.1, false}, {0, 0.5, 0.1, true}};
    for (const auto& f : faelle) {
        // A scratch leaves no trace in the model that is checked here, so the counter of engine
        // accesses decides: it may rise only in the last row, with a loop, a finite turn and a
        // duration above zero.
        const int64_t vorher = a->m->tonmaschine().sperrungen();
        a->m->scratch(f.spur, f.umdrehungen, f.sekunden);
        EXPECT_EQ(a->m->tonmaschine().sperrungen() > vorher, f.wirkt) << f.spur << " " << f.sekunden;
    }
}

TEST_F(AppModellSpurTest, NormalisierenMeldetDieVerstaerkung) {
    auto a = modell::gestartet();
    std::vector<float> halb(24000, 0.0f);
    halb[100] = 0.5f;
    halb[200] = -0.25f;
    spielt(*a, 0, halb);
    a->m->normalisierenSetzen(0, true);
    // The peak by magnitude is 0.5, and the target fits the 0.891 used in the next test: 20 ·
    // log10(0.891 / 0.5) = 5.02, shown as +5.0.
    EXPECT_EQ(a->meldung(), "Spur 1 normalisiert (+5.0 dB).");
    // Already at the target: the switch still answers.
    a->m->normalisierenSetzen(0, false);
    // Switching off leaves the raised samples as they are, so switching on again finds the peak at
    // the target and reports a gain of zero.
    a->m->normalisierenSetzen(0, true);
    EXPECT_EQ(a->meldung(), "Spur 1 normalisiert (+0.0 dB).");
    // A waiting track only stores the flag.
    a->m->bpmSetzen(120.0, "Feld");
    a->m->klick(1);
    a->m->meldungSetzen({});
    a->m->normalisierenSetzen(1, true);
    EXPECT_TRUE(a->m->spur(1).normalisieren);
    EXPECT_EQ(a->meldung(), "");
}

// After an overdub the tick normalises again, and says so only when the
// loop changed.
TEST_F(AppModellSpurTest, NachDemOverdubNurBeiAenderung) {
    auto a = modell::gestartet();
    // The peak lies behind the stretch the overdub passes (each overdub
    // pass lowers what it passes by 2 %).
    std::vector<float> ziel(24000, 0.0f);
    // The peak already sits at the target, so switching normalising on changes nothing. At frame
    // 20000 it is also well beyond the 4096 frames fed in each round.
    ziel[20000] = 0.891f;
    spielt(*a, 0, ziel);
    a->m->normalisierenSetzen(0, true);
    for (const float hoehe : {0.0f, 0.9f}) {
        a->m->meldungSetzen({});
        a->m->overdub(0);
        a->m->tick();
        // Silence leaves the peak at 0.891, so there is nothing to report. An input of 0.9 pushes
        // it above the target, and the loop must be turned down, hence the minus sign in the
        // expected text.
        a->spielenMitEingang(std::vector<float>(4096, hoehe));
        a->m->overdub(0);
        a->m->tick();
        if (hoehe == 0.0f) EXPECT_EQ(a->meldung(), "") << "silence added: nothing changed";
        else EXPECT_EQ(a->meldung().rfind("Spur 1 normalisiert (-", 0), 0u) << a->meldung();
    }
}

TEST_F(AppModellSpurTest, AlleSpielenUndAnhalten) {
    auto a = modell::gestartet();
    spielt(*a, 0, modell::rauschen(24000));
    spielt(*a, 2, modell::rauschen(24000));
    // One command for both directions: if something plays it stops all tracks, otherwise it starts
    // those with a loop. The tick before the second call brings the stop into the model.
    a->m->alleSpielen();
    EXPECT_TRUE(a->protokolliert("Alle Teller angehalten"));
    a->m->tick();
    EXPECT_FALSE(a->m->spieltEtwas());
    EXPECT_TRUE(a->m->hatSchleifen());
    a->m->alleSpielen();
    EXPECT_TRUE(a->protokolliert("Alle Teller gestartet"));
    a->m->tick();
    EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe);
    EXPECT_EQ(a->m->spur(2).zustand, Spurzustand::wiedergabe);
}

TEST_F(AppModellSpurTest, FilterUndTempoSchieber) {
    auto a = modell::gestartet();
    a->m->filterSetzen(3, 0.25f);
    EXPECT_FLOAT_EQ(a->m->spur(3).filter, 0.25f);
    a->m->filterSetzen(3, std::nanf(""));
    EXPECT_FLOAT_EQ(a->m->spur(3).filter, 0.25f);
    // Letting go of the tempo slider only pulls a playing track at factor 1
    // back into time, and only with a tempo.
    spielt(*a, 0, modell::rauschen(24000));
    a->m->bpmSetzen(120.0, "Feld");
    a->m->tempoFaktor(0, 1.05);
    const int64_t vorher = a->m->tonmaschine().sperrungen();
    a->m->tempoSchieberLos(0);
    EXPECT_EQ(a->m->tonmaschine().sperrungen(), vorher);
    a->m->tempoFaktor(0, 1.0);
    // The counter is read afresh because tempoFaktor() itself reaches the engine; with the older
    // reading the check would pass even if letting go did nothing.
    const int64_t danach = a->m->tonmaschine().sperrungen();
    a->m->tempoSchieberLos(0);
    EXPECT_GT(a->m->tonmaschine().sperrungen(), danach);
}
