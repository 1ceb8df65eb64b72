// The model's construction and start-up: fresh state, the start-up steps the
// environment selects, the settings pushed into the engine, the device list.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Einstellungen.h"
#include "ModellHilfen.h"
#include "Oberflaechenpegel.h"
#include "Zahlenformat.h"

using modell::Aufbau;

namespace {

// Builds models under varied settings and environment variables and checks what construction and
// start-up make of them, up to the samples the engine puts out. Settings and environment must be
// in place before the Aufbau is built or started, because both steps read them. Part of the work
// arrives through the Qt event queue, so several tests look once before processEvents() and once
// after. The settings store outlives each test and is therefore cleared on both sides.
class AppModellTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// The compensation in frames as the track group holds it, so a test sees what reached the engine
// and not what the store says.
int64_t latenz(Aufbau& a) {
    return a.m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) { return v.latenzAusgleich(); });
}

}  // namespace

TEST_F(AppModellTest, FrischesModell) {
    // Built but not started: everything below is the state the constructor leaves.
    Aufbau a;
    const AppModell& m = *a.m;
    ASSERT_EQ(m.spuren().size(), 5u);
    for (int64_t i = 0; i < 5; ++i) {
        const SpurAnzeige& s = m.spur(i);
        EXPECT_EQ(s.id, i);
        EXPECT_EQ(s.zustand, Spurzustand::leer);
        EXPECT_FLOAT_EQ(s.lautstaerke, 0.8f);
        EXPECT_FLOAT_EQ(s.filter, 0.5f);
        EXPECT_EQ(s.platte, 1.0);
        EXPECT_EQ(s.fassung, -1);
        EXPECT_EQ(s.effektArt, EffektArt::delay);
    }
    EXPECT_FALSE(m.laeuft());
    // The microphone stays undecided until the start asks for it; StartenEinmal sees it become
    // erlaubt.
    EXPECT_EQ(m.mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::offen);
    EXPECT_TRUE(m.meldung().isEmpty());
    EXPECT_EQ(m.darstellung(), "wellenform");
    EXPECT_EQ(m.videoEffektStaerke(), 1.0f);
    EXPECT_FALSE(m.letzterSchritt().has_value());
    EXPECT_TRUE(m.quantisieren());  // the setting's default
    EXPECT_EQ(m.kiste().size(), 5u);
    EXPECT_EQ(m.segmente(), 360);
    EXPECT_EQ(m.ballistik().stand, VUStand{});
    EXPECT_FALSE(m.hatSchleifen());
    EXPECT_FALSE(m.spieltEtwas());
    // The container's ring displays and the interface's level sink.
    for (const char* name : {"wellenform", "spektrum", "farbwelle"}) EXPECT_TRUE(m.darstellungen().count(name)) << name;
    EXPECT_EQ(m.oberflaechenpegel().letztes(), Pegelbild{});
    EXPECT_EQ(a.m->pegelverteiler().senken().front()->name(), "oberflaeche");
    // The device list is already read by the constructor, without a start.
    EXPECT_EQ(m.audioGeraete(), a.geraete);
}

TEST_F(AppModellTest, QuantisierenKommtAusDerEinstellung) {
    // Written before the model is built, because the constructor takes its value from the store.
    Einstellungen::aufnahmeSync.schreiben(false);
    Aufbau a;
    EXPECT_FALSE(a.m->quantisieren());
    // One call has to reach three places: the model, the stored setting and the engine's group.
    // The two checks below look at the last two.
    a.m->quantisierenSetzen(true);
    EXPECT_TRUE(Einstellungen::aufnahmeSync.lesen());
    EXPECT_TRUE(a.m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) { return v.quantisieren(); }));
    a.m->quantisierenSetzen(false);
    EXPECT_FALSE(Einstellungen::aufnahmeSync.lesen());
}

TEST_F(AppModellTest, StartenEinmal) {
    Einstellungen::startplatten.schreiben(false);  // a start record would bring its own tempo
    Aufbau a;
    // Counting begins before starten(), or the change could be missed.
    const auto laeuft = modell::mitzaehlen(*a.m, &AppModell::laeuftGeaendert);
    a.m->starten();
    EXPECT_FALSE(a.m->laeuft()) << "the start-up runs after starten() returned";
    QCoreApplication::processEvents();
    // A second start must do nothing. The counters below prove it: one change of laeuft, one start
    // of the driver, one watch on the devices.
    a.m->starten();
    QCoreApplication::processEvents();
    EXPECT_TRUE(a.m->laeuft());
    EXPECT_EQ(*laeuft, 1);
    EXPECT_EQ(a.treiber->starts(), 1);
    EXPECT_EQ(a.beobachtungen, 1);
    EXPECT_EQ(a.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::erlaubt);
    // The start tempo of the setting, as a preset the first loop may replace.
    ASSERT_TRUE(a.m->bpm().has_value());
    // With the store cleared, 140 is the default of the start tempo.
    EXPECT_EQ(*a.m->bpm(), 140.0);
    EXPECT_TRUE(a.m->tempoIstVorgabe());
    EXPECT_TRUE(a.protokolliert("Tempo 140 BPM (Start), vorher —"));
    // A fresh installation shows the introduction, once a view can show it:
    // an unseen card would swallow every key.
    EXPECT_FALSE(a.m->einfuehrungOffen());
    // Waiting and open are two states: the start only marks the introduction as waiting, and the
    // card opens when a view reports itself.
    EXPECT_TRUE(a.m->einfuehrungWartet());
    a.m->einfuehrungAnsichtSetzen(true);
    EXPECT_TRUE(a.m->einfuehrungOffen());
    EXPECT_EQ(a.m->einfuehrungSeite(), 0);
    // A view that goes away closes the card without using it up, so the next view opens it again.
    a.m->einfuehrungAnsichtSetzen(false);
    EXPECT_FALSE(a.m->einfuehrungOffen()) << "the view went, so did the card";
    a.m->einfuehrungAnsichtSetzen(true);
    EXPECT_TRUE(a.m->einfuehrungOffen());
    // Only this call ends the introduction for good; the view going and coming back afterwards
    // must not revive it.
    a.m->einfuehrungSchliessen();
    a.m->einfuehrungAnsichtSetzen(false);
    a.m->einfuehrungAnsichtSetzen(true);
    EXPECT_FALSE(a.m->einfuehrungOffen()) << "closed stays closed";
}

TEST_F(AppModellTest, UmgebungBeimStart) {
    struct Fall {
        std::map<std::string, std::string> env;
        float hauptlautstaerke;
        std::optional<double> bpm;
        std::string darstellung;
        bool einfuehrung;
    };
    // 120 differs from the default of 140, so the table shows that the stored value is used.
    Einstellungen::startTempo.schreiben(120.0);
    Einstellungen::startplatten.schreiben(false);  // a start record would bring its own tempo
    // Only "1" mutes; "0" and "ja" leave the sound on. An unknown display falls back to
    // wellenform. The last column shows that choosing a display or leaving out the start tempo
    // also holds back the introduction, even with an unknown display name, while
    // VINDORA_EINFUEHRUNG set to "1" brings it back and "0" suppresses it.
    const Fall faelle[] = {
        {{}, 1.0f, 120.0, "wellenform", true},
        {{{"VINDORA_STUMM", "1"}}, 0.0f, 120.0, "wellenform", true},
        {{{"VINDORA_STUMM", "0"}}, 1.0f, 120.0, "wellenform", true},
        {{{"VINDORA_STUMM", "ja"}}, 1.0f, 120.0, "wellenform", true},
        {{{"VINDORA_OHNE_STARTTEMPO", "1"}}, 1.0f, std::nullopt, "wellenform", false},
        {{{"VINDORA_DARSTELLUNG", "spektrum"}}, 1.0f, 120.0, "spektrum", false},
        {{{"VINDORA_DARSTELLUNG", "gibtsnicht"}}, 1.0f, 120.0, "wellenform", false},
        {{{"VINDORA_EINFUEHRUNG", "1"}, {"VINDORA_OHNE_STARTTEMPO", "1"}}, 1.0f, std::nullopt, "wellenform", true},
        {{{"VINDORA_EINFUEHRUNG", "0"}}, 1.0f, 120.0, "wellenform", false},
    };
    for (const Fall& f : faelle) {
        Aufbau a(48000.0, f.env);
        a.starten();
        // The master volume is heard: a steady loop plays through it.
        a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.5f), false);
        // Half a second is played and only the last sample is judged. The loop is constant, so its
        // position does not matter, and a gain that is still moving has time to settle.
        const auto aus = a.spielen(24000);
        // Names the case in failure texts. The map is sorted, so the row with two variables shows
        // VINDORA_EINFUEHRUNG; an empty map has no first entry to read.
        const std::string name = f.env.empty() ? "" : f.env.begin()->first + "=" + f.env.begin()->second;
        if (f.hauptlautstaerke == 0.0f) EXPECT_EQ(aus.back(), 0.0f) << name;
        else EXPECT_GT(aus.back(), 0.1f) << name;
        EXPECT_EQ(a.m->bpm(), f.bpm);
        EXPECT_EQ(a.m->darstellung(), f.darstellung);
        EXPECT_EQ(a.m->einfuehrungWartet(), f.einfuehrung) << name;
        EXPECT_FALSE(a.m->einfuehrungOffen()) << name << ": no view shows the card";
    }
}

TEST_F(AppModellTest, FenstergroesseAusDerUmgebung) {
    struct Fall {
        const char* text;
        std::optional<std::pair<double, double>> groesse;
    };
    // Exactly two numbers around a small x are accepted. Empty pieces are dropped, so
    // "x1200xx800x" still gives 1200 and 800, while "1x2x3" has one number too many.
    const Fall faelle[] = {
        {"1200x800", std::pair{1200.0, 800.0}}, {"1200X800", std::nullopt}, {"x1200xx800x", std::pair{1200.0, 800.0}},
        {"1200", std::nullopt},                  {"axbx3", std::nullopt},    {"1x2x3", std::nullopt},
        {"640.5x480", std::pair{640.5, 480.0}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(AppModell::fenstergroesse(f.text), f.groesse) << f.text;
}

TEST_F(AppModellTest, StarthakenOhneSubsystemMeldenSich) {
    // Two start hooks are requested but only one gets a handler, so both ways show in one start.
    Aufbau a(48000.0, {{"VINDORA_TASTENTEST", "/tmp/x"}, {"VINDORA_LIVETEST", "/tmp/y"}, {"VINDORA_OHNE_STARTTEMPO", "1"}});
    std::string gerufen;
    // Registered before the start, which is when the hooks are looked up. The handler receives the
    // variable's value, here "/tmp/y".
    a.m->startHakenSetzen("VINDORA_LIVETEST", [&](AppModell&, const std::string& w) { gerufen = w; });
    a.starten();
    // A hook without a handler is logged and does not stop the start-up.
    EXPECT_TRUE(a.protokolliert("VINDORA_TASTENTEST: nicht verfügbar")) << "runs within the start-up";
    EXPECT_TRUE(gerufen.empty()) << "a task begins after the start-up";
    QCoreApplication::processEvents();
    EXPECT_EQ(gerufen, "/tmp/y");
}

TEST_F(AppModellTest, EinstellungenInDieMaschine) {
    struct Fall {
        double rate;
        double latenzMs;
        int64_t erwartet;  // -1: the measured value
    };
    // 12.5 ms are 600 frames at 48000 and 551.25 at 44100, of which 551 remain. Zero is a real
    // choice, no compensation at all, and must not be confused with -1.
    const Fall faelle[] = {{48000.0, 12.5, 600}, {44100.0, 12.5, 551}, {48000.0, 0.0, 0}, {48000.0, -1.0, -1},
                           {44100.0, -1.0, -1}};
    for (const Fall& f : faelle) {
        Einstellungen::latenzMs.schreiben(f.latenzMs);
        Aufbau a(f.rate, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
        // The driver reports its latencies in seconds. They are set before the start, when the
        // engine takes them over: together 10 ms, about 480 frames at 48000.
        a.treiber->lage.eingangLatenz = 0.004;
        a.treiber->lage.ausgangLatenz = 0.006;
        a.starten();
        EXPECT_EQ(a.m->tonmaschine().abtastrate(), f.rate);
        const int64_t gemessen = a.m->tonmaschine().latenzAutomatisch();
        // The measured value is kept whatever the setting says; the setting only decides whether
        // it is used.
        EXPECT_EQ(gemessen, static_cast<int64_t>((0.004 + 0.006) * f.rate)) << f.rate;
        a.m->einstellungenAnwenden();
        EXPECT_EQ(latenz(a), f.erwartet < 0 ? gemessen : f.erwartet) << f.rate << " " << f.latenzMs;
    }
}

// What the store holds is checked when read: values out of range, of the
// wrong kind or unknown choices never reach the engine.
TEST_F(AppModellTest, SchlechteEinstellungenWerdenBegrenzt) {
    // rohSetzen() writes past the typed settings, which is how such values get into the store at
    // all.
    modell::rohSetzen("metronomLautstaerke", 7.0);
    modell::rohSetzen("latenzMs", QStringLiteral("viel"));
    modell::rohSetzen("anlaufZeit", -3.0);
    modell::rohSetzen("handStillNach", std::numeric_limits<double>::infinity());
    modell::rohSetzen("startTempo", 1e9);
    modell::rohSetzen("crossfaderKurve", QStringLiteral("steil"));
    modell::rohSetzen("zeitdehnen", QStringLiteral("vielleicht"));
    Einstellungen::startplatten.schreiben(false);  // a start record would bring its own tempo
    Aufbau a;
    a.starten();
    // The values leave the lambda as copies in a tuple, so no reference into the engine remains
    // after the call.
    const auto [laut, anlauf, still, dehnen] = a.m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom& m) {
        return std::tuple{m.lautstaerke(), v.spur(0).antrieb().anlaufZeit(), v.spur(0).antrieb().handStillNach(),
                          v.spur(0).zeitdehnen()};
    });
    EXPECT_EQ(laut, 1.0f);
    // -3 comes out as 0.01 and not as 0 or a negative time; the 7.0 for the volume comes out as 1.
    EXPECT_EQ(anlauf, 0.01);
    EXPECT_EQ(still, 0.06);
    EXPECT_TRUE(dehnen);
    EXPECT_EQ(latenz(a), a.m->tonmaschine().latenzAutomatisch()) << "an unreadable latency means automatic";
    // The start tempo ends at 200, narrower than the 300 that bpmSetzen() accepts.
    EXPECT_EQ(a.m->bpm(), 200.0) << "the start tempo is held to its range";
}

TEST_F(AppModellTest, CrossfaderKurveAusDerEinstellung) {
    // Fader hard right: the left side's gain tells the curve apart.
    struct Fall {
        const char* kurve;
        Crossfader::Kurve erwartet;
    };
    // An unknown choice such as "laut" must behave exactly like mittel.
    const Fall faelle[] = {{"weich", Crossfader::Kurve::weich}, {"hart", Crossfader::Kurve::hart},
                           {"mittel", Crossfader::Kurve::mittel}, {"", Crossfader::Kurve::mittel},
                           {"laut", Crossfader::Kurve::mittel}};
    for (const Fall& f : faelle) {
        modell::rohSetzen("crossfaderKurve", QString::fromUtf8(f.kurve));
        Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
        a.starten();
        // Only a position is passed here, unlike in crossfaderStellen(); the curve has to come
        // from the store.
        a.m->crossfaderSetzen(0.5);
        a.m->einstellungenAnwenden();
        // Track 0 is on the left side; a steady loop shows the side's gain.
        a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.5f), false);
        const auto aus = a.spielen(24000);
            // Loop value times the default track volume of 0.8 times the gain of the left side,
            // that is 0.4 times the gain the expected curve gives.
            const float erwartet = 0.5f * 0.8f * Crossfader::verstaerkung(0.5, f.erwartet).links;
        EXPECT_NEAR(aus.back(), erwartet, 1e-3f) << f.kurve;
    }
}

// The crossfader view's operation: the model keeps the position and the
// host applies it with the curve given, at once and after a settings push.
TEST_F(AppModellTest, CrossfaderStellenErreichtDieMaschine) {
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    // A steady loop on each side: track 0 left, track 1 right.
    a.m->tonmaschine().laden(0, std::vector<float>(48000, 0.5f), false);
    // Half as loud as the left loop: with equal loops, swapped sides would give the same sum and
    // go unnoticed.
    a.m->tonmaschine().laden(1, std::vector<float>(48000, 0.25f), false);
    struct Fall {
        double stellung;
        Crossfader::Kurve kurve;
    };
    // All cases run on the same model, so each must replace the position and the curve of the one
    // before.
    const Fall faelle[] = {{1.0, Crossfader::Kurve::hart}, {-1.0, Crossfader::Kurve::weich},
                           {0.0, Crossfader::Kurve::weich}, {0.4, Crossfader::Kurve::mittel}};
    for (const Fall& f : faelle) {
        a.m->crossfaderStellen(f.stellung, f.kurve);
        EXPECT_EQ(a.m->crossfader(), f.stellung);
        const auto aus = a.spielen(24000);
        const Crossfader::Seiten g = Crossfader::verstaerkung(f.stellung, f.kurve);
        EXPECT_NEAR(aus.back(), 0.8f * (0.5f * g.links + 0.25f * g.rechts), 1e-3f) << f.stellung;
    }
}

TEST_F(AppModellTest, AudioAnwendenNenntDieGeraete) {
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    // The names change only after the first start, so the message can be right only if
    // audioAnwenden() asks the driver again. The count of two starts confirms that it was
    // reopened.
    a.treiber->lage.eingangName = "Mikro";
    a.treiber->lage.ausgangName = "Boxen";
    a.m->audioAnwenden();
    EXPECT_EQ(a.meldung(), "Audio: Eingang „Mikro“, Ausgang „Boxen“.");
    EXPECT_EQ(a.treiber->starts(), 2);
}

// A stored input channel the device lacks is left out of the mix.
TEST_F(AppModellTest, FehlenderEingangskanalWirdUebergangen) {
    // Channels are counted from 1 here. The driver delivers two, so of "1+3" only the first
    // exists.
    Einstellungen::eingangKanaele.schreiben(QStringLiteral("1+3"));
    // Without quantising, the clicks begin and end the recording where they happen. The exact
    // comparison at the end depends on that.
    Einstellungen::aufnahmeSync.schreiben(false);
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    // 20480 is 40 blocks of 512, so the loop below has no short block at its end.
    const auto eins = modell::rauschen(20480, 3);
    const auto zwei = modell::rauschen(20480, 4);
    a.m->klick(0);
    for (size_t ab = 0; ab < eins.size(); ab += 512) {
        const std::span<const float> block[] = {std::span<const float>(eins).subspan(ab, 512),
                                                std::span<const float>(zwei).subspan(ab, 512)};
        ASSERT_TRUE(a.treiber->eingabeBlock(block, 48000.0));
    }
    a.m->klick(0);
    // Sample for sample the first channel: neither mixed with the second nor made quieter for the
    // missing third, and nothing cut off.
    EXPECT_EQ(a.m->tonmaschine().abtastwerte(0).werte, eins);
}

TEST_F(AppModellTest, GeraetelisteFolgtDemSystem) {
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    const auto spion = modell::mitzaehlen(*a.m, &AppModell::audioGeraeteGeaendert);
    ASSERT_TRUE(a.geraeteGeaendert);
    a.geraete.push_back({2, "ALSA:USB", "USB", 2, 0});
    a.geraeteGeaendert();  // the watch calls from its own thread; the list arrives queued
    // Still the old list with its one device, although the call has returned.
    EXPECT_EQ(a.m->audioGeraete().size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.m->audioGeraete(), a.geraete);
    EXPECT_EQ(*spion, 1);
}

TEST_F(AppModellTest, PegelsenkeUebernimmtAufDemHauptfaden) {
    Aufbau a;
    // One tick is enough to send a level picture; it reaches the sink only through the event
    // queue.
    a.m->tick();
    EXPECT_EQ(a.m->oberflaechenpegel().letztes(), Pegelbild{}) << "the picture arrives queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(a.m->oberflaechenpegel().letztes().spuren.size(), 5u);
}

// Under a German locale the C library writes a decimal comma; the model's
// texts need the point.
TEST(Zahlenformat, DezimalpunktTrotzDeutschemGebietsschema) {
    // Copied into a string because the pointer from setlocale() may point to storage that the next
    // call overwrites.
    const std::string vorher = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        // Not installed: compiled into the test's home, where LOCPATH finds it.
        const std::string ort = std::string(std::getenv("HOME")) + "/locale";
        std::filesystem::create_directories(ort);
        const std::string befehl = "localedef -i de_DE -f UTF-8 '" + ort + "/de_DE.UTF-8' >/dev/null 2>&1";
        // localedef can return an error for mere warnings and still write the locale, so the test
        // gives up only if the folder is missing too.
        if (std::system(befehl.c_str()) != 0 && !std::filesystem::exists(ort + "/de_DE.UTF-8"))
            GTEST_SKIP() << "no German locale to be had";
        // Must be set before the next setlocale(), which looks for the locale there.
        setenv("LOCPATH", ort.c_str(), 1);
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale to be had";
    }
    char komma[16];
    std::snprintf(komma, sizeof komma, "%.1f", 1.5);
    // Proves that the comma is in force. Without this the check for the point below would pass on
    // any system and show nothing.
    EXPECT_STREQ(komma, "1,5");
    zahlenformatFestlegen();
    char punkt[16];
    std::snprintf(punkt, sizeof punkt, "%.1f", 1.5);
    EXPECT_STREQ(punkt, "1.5");
    EXPECT_EQ(formatiert(123.45), "123.5");
    // The locale belongs to the whole process, so the tests that follow would inherit it.
    std::setlocale(LC_NUMERIC, vorher.c_str());
    unsetenv("LOCPATH");
}

// A file where the crate's or the settings' folder should be: the start says
// so once in the status line instead of silently keeping nothing.
TEST_F(AppModellTest, UnbeschreibbareOrdnerWerdenGemeldet) {
    namespace fs = std::filesystem;
    // mkdtemp() replaces the six X in place and therefore needs writable memory, not a literal.
    std::string vorlage = std::string(std::getenv("HOME")) + "/ablage-XXXXXX";
    const fs::path basis = mkdtemp(vorlage.data());
    // Puts the folders back even when an ASSERT leaves the test early; otherwise every later test
    // would find a file in place of its settings folder.
    struct Aufraeumen {
        fs::path basis, einstellungen;
        ~Aufraeumen() {
            unsetenv("VINDORA_ASSIGN");
            std::error_code ec;
            // Acts only if the settings folder was really moved away and the substitute file
            // stands in its place. The error codes keep the destructor from throwing.
            if (!einstellungen.empty() && fs::is_regular_file(einstellungen, ec)) {
                fs::remove(einstellungen, ec);
                fs::rename(basis / "einstellungen", einstellungen, ec);
            }
            // Comes last because the moved settings folder lies inside basis and would be deleted
            // with it.
            fs::remove_all(basis, ec);
        }
    } aufraeumen{basis, {}};
    Einstellungen::startplatten.schreiben(false);
    Einstellungen::einfuehrung.schreiben(false);
    // The store writes its file in batches; the folder must exist below.
    Einstellungen::sichern();
    { std::ofstream(basis / "Kiste") << "kein Ordner"; }
    // A path below a plain file: no folder can be created there whatever the user's rights, so the
    // case also works for root.
    const fs::path kiste = basis / "Kiste" / "Assign";
    setenv("VINDORA_ASSIGN", kiste.c_str(), 1);
    const std::string kisteSatz = "Die Plattenkiste sichert nichts: „" + kiste.string() + "“ ist kein beschreibbarer Ordner.";
    {
        // The block ends this model before the settings folder is moved.
        Aufbau a;
        a.starten();
        EXPECT_EQ(a.meldung(), kisteSatz);
        EXPECT_TRUE(a.protokolliert("Plattenkiste: " + kiste.string() + " ist nicht beschreibbar"));
    }

    // The settings' folder too; both in one line.
    const fs::path einstellungen = Einstellungen::ablageDatei().parent_path();
    ASSERT_TRUE(fs::is_directory(einstellungen));
    fs::rename(einstellungen, basis / "einstellungen");
    { std::ofstream(einstellungen) << "kein Ordner"; }
    // From here on the destructor knows there is something to put back.
    aufraeumen.einstellungen = einstellungen;
    {
        Aufbau a;
        a.starten();
        // Both faults share the status line, the settings first and the crate after them.
        EXPECT_EQ(a.meldung(), "Einstellungen werden nicht gesichert: „" + einstellungen.string() +
                                   "“ ist kein beschreibbarer Ordner. " + kisteSatz);
    }

    // Writable again: nothing to say.
    unsetenv("VINDORA_ASSIGN");
    // The file has to go first, since a folder cannot be renamed onto an existing file.
    fs::remove(einstellungen);
    fs::rename(basis / "einstellungen", einstellungen);
    // The folder is back in place, so the destructor must leave it alone.
    aufraeumen.einstellungen.clear();
    Aufbau a;
    a.starten();
    EXPECT_EQ(a.meldung(), "");
}
