// The self-test harness: the result writer's exact text and its failures,
// the drum loop, the start-up's dispatch order and delays on a clock of the
// test's own, the smoothness figures, synthetic input and whole driver runs.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>

#include "ChromKnopf.h"
#include "Einstellungen.h"
#include "FluoreszenzPanel.h"
#include "Lichtorgel.h"
#include "ModellHilfen.h"
#include "Plattenkiste.h"
#include "Selbsttest.h"
#include "Tonprotokoll.h"

using modell::Aufbau;
using namespace Selbsttest;

namespace {

// A clock the test moves by hand; steps due at the same time run in the
// order they were planned.
struct Uhr {
    Uhr() {
        uhrwerkSetzen(Uhrwerk{[this] { return zeit; },
                              [this](double s, std::function<void()> f) {
                                  plan.emplace(std::pair{zeit + s, folge++}, std::move(f));
                              }});
    }
    ~Uhr() { uhrwerkSetzen(std::nullopt); }

    void bis(double t) {
        while (!plan.empty() && plan.begin()->first.first <= t + 1e-9) {
            const auto it = plan.begin();
            zeit = it->first.first;
            auto f = std::move(it->second);
            plan.erase(it);
            f();
        }
        zeit = t;
    }

    double zeit = 0.0;
    int64_t folge = 0;
    std::map<std::pair<double, int64_t>, std::function<void()>> plan;
};

std::string lies(const std::filesystem::path& p) {
    std::ifstream d(p, std::ios::binary);
    std::stringstream s;
    s << d.rdbuf();
    return s.str();
}

struct Ordner {
    Ordner() {
        char vorlage[] = "/tmp/vindora-selbsttest-XXXXXX";
        pfad = mkdtemp(vorlage);
    }
    ~Ordner() { std::filesystem::remove_all(pfad); }
    std::filesystem::path pfad;
};

class SelbsttestTest : public ::testing::Test {
protected:
    void SetUp() override {
        modell::einstellungenLeeren();
        unsetenv("VINDORA_BEENDEN");
    }
    void TearDown() override {
        modell::einstellungenLeeren();
        unsetenv("VINDORA_BEENDEN");
    }
};

}  // namespace

TEST_F(SelbsttestTest, ErgebnisText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Fall {
        Ergebnis ergebnis;
        std::string text;
    };
    const Fall faelle[] = {
        {{}, "{}"},
        {{{"b", 1}, {"a", "x/y"}}, "{\n  \"a\" : \"x\\/y\",\n  \"b\" : 1\n}"},
        {{{"liste", Liste{1, 2.5, true, "t"}}},
         "{\n  \"liste\" : [\n    1,\n    2.5,\n    true,\n    \"t\"\n  ]\n}"},
        {{{"o", Objekt{{"z", nullptr}, {"y", false}}}, {"leer", Liste{}}},
         "{\n  \"leer\" : [],\n  \"o\" : {\n    \"y\" : false,\n    \"z\" : null\n  }\n}"},
        {{{"nan", nan}, {"inf", -inf}, {"f", std::numeric_limits<float>::infinity()}},
         "{\n  \"f\" : null,\n  \"inf\" : null,\n  \"nan\" : null\n}"},
        {{{"d", 120.0}, {"e", 0.35}, {"f", 0.1f}, {"g", -1.5e-7}},
         "{\n  \"d\" : 120,\n  \"e\" : 0.35,\n  \"f\" : 0.1,\n  \"g\" : -1.5e-07\n}"},
        {{{"s", "a\"b\\c\nd\te\x01 ⌫"}}, "{\n  \"s\" : \"a\\\"b\\\\c\\nd\\te\\u0001 ⌫\"\n}"},
        // Digits sort before upper case, upper before lower: bytewise.
        {{{"b", 1}, {"B", 2}, {"33Rate", 3}, {"0_start", 4}},
         "{\n  \"0_start\" : 4,\n  \"33Rate\" : 3,\n  \"B\" : 2,\n  \"b\" : 1\n}"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(json(f.ergebnis), f.text);
}

TEST_F(SelbsttestTest, SchreibenErsetztDieDateiOhneZeilenende) {
    Ordner o;
    const auto p = o.pfad / "e.json";
    std::ofstream(p) << "alter, längerer Inhalt der Datei";
    schreibe({{"fehler", "kein Fenster"}}, p);
    EXPECT_EQ(lies(p), "{\n  \"fehler\" : \"kein Fenster\"\n}");
}

// A link planted at the result path is replaced, not followed, and no
// hidden file of the write is left beside it.
TEST_F(SelbsttestTest, SchreibenFolgtKeinerVerknuepfung) {
    Ordner o;
    const auto fremd = o.pfad / "fremd.txt";
    std::ofstream(fremd) << "fremd";
    const auto p = o.pfad / "e.json";
    std::filesystem::create_symlink(fremd, p);
    schreibe({{"a", 1}}, p);
    EXPECT_EQ(lies(fremd), "fremd");
    EXPECT_FALSE(std::filesystem::is_symlink(p));
    EXPECT_EQ(lies(p), "{\n  \"a\" : 1\n}");
    int64_t eintraege = 0;
    for (const auto& e : std::filesystem::directory_iterator(o.pfad)) eintraege += e.exists() ? 1 : 0;
    EXPECT_EQ(eintraege, 2);
}

// The beats-per-round entries: whole tempi without decimals, the active
// choice starred, an impossible one crossed.
TEST_F(SelbsttestTest, RundenwahlAlsText) {
    EXPECT_EQ(rundenText(8, 120.0, true, true), "8:120*");
    EXPECT_EQ(rundenText(16, 240.0, false, true), "16:240");
    EXPECT_EQ(rundenText(32, 480.0, false, false), "32:480x");
    EXPECT_EQ(rundenText(12, 180.5, false, true), "12:180.5");
    EXPECT_EQ(rundenText(3, 45.04, false, true), "3:45.0");
}

TEST_F(SelbsttestTest, MisslungenesSchreibenStehtImProtokoll) {
    Ordner o;
    const auto p = o.pfad / "fehlt" / "e.json";
    schreibe({{"a", 1}}, p);
    EXPECT_FALSE(std::filesystem::exists(p));
    Tonprotokoll::abwarten();
    const std::string log = lies(Tonprotokoll::datei());
    EXPECT_NE(log.find("Selbsttest: Ergebnis nicht geschrieben: \"" + p.string() + "\": No such file or directory"),
              std::string::npos)
        << log;
}

TEST_F(SelbsttestTest, BeendenNurMitEins) {
    struct Fall {
        const char* wert;  // nullptr: unset
        bool beendet;
    };
    for (const Fall f : {Fall{nullptr, false}, Fall{"0", false}, Fall{"", false}, Fall{"1", true}}) {
        Ordner o;
        Uhr uhr;
        if (f.wert) setenv("VINDORA_BEENDEN", f.wert, 1);
        schreibe({{"a", 1}}, o.pfad / "e.json");
        if (f.beendet) {
            ASSERT_EQ(uhr.plan.size(), 1u);
            EXPECT_DOUBLE_EQ(uhr.plan.begin()->first.first, 0.5);
        } else {
            EXPECT_TRUE(uhr.plan.empty()) << (f.wert ? f.wert : "(nicht gesetzt)");
        }
        uhr.plan.clear();  // the quit itself is not run here
        unsetenv("VINDORA_BEENDEN");
    }
}

TEST_F(SelbsttestTest, TextformenVonZahlenUndKunststuecken) {
    EXPECT_EQ(zahlText(1.0), "1.0");
    EXPECT_EQ(zahlText(48000.0), "48000.0");
    EXPECT_EQ(zahlText(0.35), "0.35");
    EXPECT_EQ(zahlText(0.99999994f), "0.99999994");
    EXPECT_EQ(kunstText(Kunststueck::bremsen(1.0, 1200, 38400)), "bremsen(von: 1.0, rest: 1200, gesamt: 38400)");
    EXPECT_EQ(kunstText(Kunststueck::backspin(10, 28800)), "backspin(rest: 10, gesamt: 28800)");
    EXPECT_EQ(kunstText(Kunststueck::steht()), "steht");
    EXPECT_EQ(kunstText(Kunststueck::wartetEins()), "wartetEins");
    EXPECT_EQ(kunstText(Kunststueck::keins()), "keins");
    EXPECT_EQ(eineStelle(12.25), 12.3);
    EXPECT_EQ(eineStelle(-12.25), -12.3);
}

// Hits at 120 BPM: an eighth every sr / 4 samples, kick on slots 0 and 4,
// snare on 2 and 6, and silence after each hit's tail.
TEST_F(SelbsttestTest, SchlagzeugTrefferUndSaat) {
    for (const double sr : {48000.0, 44100.0}) {
        const std::vector<float> w = synthSchlagzeug(120.0, 1, sr, 0.0);
        const auto n = static_cast<int64_t>(std::llround(2.0 * sr));
        ASSERT_EQ(static_cast<int64_t>(w.size()), n);
        const auto achtel = static_cast<int64_t>(sr / 4.0);
        const auto hihat = static_cast<int64_t>(0.03 * sr);
        const auto snare = static_cast<int64_t>(0.15 * sr);
        const auto kick = static_cast<int64_t>(0.25 * sr);
        auto still = [&](int64_t von, int64_t bis) {
            for (int64_t i = von; i < bis; ++i)
                if (w[static_cast<size_t>(i)] != 0.0f) return false;
            return true;
        };
        // The first generator value, wrapped to a signed 32-bit number.
        const auto erster = static_cast<int32_t>(12345u * 1664525u + 1013904223u);
        EXPECT_EQ(w[0], static_cast<float>(erster / 2147483648.0) * 0.22f) << sr;
        for (const int64_t start : {int64_t{0}, 4 * achtel}) {
            for (int64_t j = hihat; j < kick; j += 97) {
                const double x = std::sin(2.0 * std::numbers::pi * 55.0 * static_cast<double>(j) / sr) *
                                 std::exp(-static_cast<double>(j) / (0.08 * sr));
                ASSERT_EQ(w[static_cast<size_t>(start + j)], 0.9f * static_cast<float>(x)) << sr << " " << start + j;
            }
        }
        for (const int64_t start : {2 * achtel, 6 * achtel}) {
            EXPECT_NE(w[static_cast<size_t>(start + snare - 1)], 0.0f) << sr;
            EXPECT_TRUE(still(start + snare, start + achtel)) << sr << " " << start;
        }
        for (const int64_t slot : {1, 3, 5, 7}) {
            EXPECT_NE(w[static_cast<size_t>(slot * achtel + hihat - 1)], 0.0f) << sr;
            EXPECT_TRUE(still(slot * achtel + hihat, (slot + 1) * achtel)) << sr << " " << slot;
        }
        EXPECT_EQ(synthSchlagzeug(120.0, 1, sr, 0.0), w) << "the same seed every call";
    }
    EXPECT_TRUE(synthSchlagzeug(120.0, 0, 48000.0, 0.0).empty());
}

// An offset moves every hit; hits past the end wrap round to the start.
TEST_F(SelbsttestTest, SchlagzeugVersatz) {
    const std::vector<float> null = synthSchlagzeug(120.0, 1, 48000.0, 0.0);
    struct Fall {
        double versatz;
        int64_t um;
    };
    for (const Fall f : {Fall{0.03, 1440}, Fall{0.24, 11520}}) {
        const std::vector<float> w = synthSchlagzeug(120.0, 1, 48000.0, f.versatz);
        ASSERT_EQ(w.size(), null.size());
        const auto n = static_cast<int64_t>(w.size());
        for (int64_t i = 0; i < n; ++i)
            ASSERT_EQ(w[static_cast<size_t>((i + f.um) % n)], null[static_cast<size_t>(i)]) << f.versatz << " " << i;
    }
    // At 0.24 s the last hi-hat starts at 95520 and its last 960 samples
    // land at 0 ... 959.
    const std::vector<float> w = synthSchlagzeug(120.0, 1, 48000.0, 0.24);
    EXPECT_EQ(w[959], null[84000 + 1439]);
    EXPECT_EQ(w[960], 0.0f);
}

// Every launch hook and driver of the start-up, with the moment it runs:
// at once within the start-up (0), as a task right after it (0, after the
// ones at once), or after its delay.
TEST_F(SelbsttestTest, StartReihenfolgeUndVerzoegerungen) {
    const std::vector<std::pair<std::string, std::string>> variablen = {
        {"VINDORA_VIDEO", "/v.mov"},        {"VINDORA_VIDEOTEST", "x"},      {"VINDORA_VIDEOSHOW", "x"},
        {"VINDORA_KAMERATEST", "x"},        {"VINDORA_VIDEOEFFEKT", "x"},    {"VINDORA_TAKTSTRICHE", "0"},
        {"VINDORA_TASTENTEST", "x"},        {"VINDORA_AXTEST", "x"},         {"VINDORA_SYNCTEST", "x"},
        {"VINDORA_KLICKZEIT", "x"},         {"VINDORA_SESSIONTEST", "x"},    {"VINDORA_AUTOSLICETEST", "x"},
        {"VINDORA_STRICHTEST", "x"},        {"VINDORA_EINSTEST", "x"},       {"VINDORA_STILLETEST", "x"},
        {"VINDORA_REGLERTEST", "x"},        {"VINDORA_BEDIENTEST", "x"},     {"VINDORA_LAST", "1"},
        {"VINDORA_GLATTTEST", "x"},         {"VINDORA_LIVETEST", "x"},       {"VINDORA_KISTENTEST", "x"},
        {"VINDORA_KISTENFRISCH", "x"},      {"VINDORA_SYNCPRUEF", "x"},      {"VINDORA_STARTTEST", "x"},
        {"VINDORA_LICHTTEST", "x"},         {"VINDORA_WECHSELTEST", "x"},    {"VINDORA_ABLEGETEST", "x"},
        {"VINDORA_HANDBUCH", "x"},          {"VINDORA_STOREFOTOS", "x"},     {"VINDORA_EINFUEHRUNGSTEST", "x"},
        {"VINDORA_SESSIONANHOERTEST", "x"}, {"VINDORA_EINSTELLUNGEN", "x"}, {"VINDORA_VUBILD", "x"},
        {"VINDORA_FENSTER", "1200x900"},    {"VINDORA_SCHLIESSTEST", "x"},
    };
    const std::vector<std::pair<std::string, double>> erwartet = {
        {"VINDORA_VIDEOEFFEKT", 0.0},     {"VINDORA_TASTENTEST", 0.0},       {"VINDORA_AXTEST", 0.0},
        {"VINDORA_SYNCTEST", 0.0},        {"VINDORA_KLICKZEIT", 0.0},        {"VINDORA_SESSIONTEST", 0.0},
        {"VINDORA_AUTOSLICETEST", 0.0},   {"VINDORA_STRICHTEST", 0.0},       {"VINDORA_EINSTEST", 0.0},
        {"VINDORA_STILLETEST", 0.0},      {"VINDORA_REGLERTEST", 0.0},       {"VINDORA_BEDIENTEST", 0.0},
        {"VINDORA_SCHLIESSTEST", 0.0},    {"VINDORA_VIDEOTEST", 0.0},        {"VINDORA_VIDEOSHOW", 0.0},
        {"VINDORA_KAMERATEST", 0.0},      {"VINDORA_LIVETEST", 0.0},         {"VINDORA_KISTENTEST", 0.0},
        {"VINDORA_KISTENFRISCH", 0.0},    {"VINDORA_SYNCPRUEF", 0.0},        {"VINDORA_STARTTEST", 0.0},
        {"VINDORA_LICHTTEST", 0.0},       {"VINDORA_WECHSELTEST", 0.0},      {"VINDORA_ABLEGETEST", 0.0},
        {"VINDORA_HANDBUCH", 0.0},        {"VINDORA_STOREFOTOS", 0.0},       {"VINDORA_EINFUEHRUNGSTEST", 0.0},
        {"VINDORA_SESSIONANHOERTEST", 0.0}, {"VINDORA_FENSTER", 0.8},        {"VINDORA_VIDEO", 1.0},
        {"VINDORA_EINSTELLUNGEN", 1.0},   {"VINDORA_VUBILD", 1.0},           {"VINDORA_TAKTSTRICHE", 1.5},
        {"VINDORA_LAST", 2.5},            {"VINDORA_GLATTTEST", 5.0},
    };
    Uhr uhr;
    std::map<std::string, std::string> env(variablen.begin(), variablen.end());
    env["VINDORA_OHNE_STARTTEMPO"] = "1";
    Aufbau a(48000.0, env);
    std::vector<std::pair<std::string, double>> gelaufen;
    for (const auto& [name, wert] : variablen)
        a.m->startHakenSetzen(name, [&gelaufen, &uhr, name](AppModell&, const std::string&) {
            gelaufen.emplace_back(name, uhr.zeit);
        });
    a.starten();
    uhr.bis(10.0);
    EXPECT_EQ(gelaufen, erwartet);
}

TEST_F(SelbsttestTest, BedingungenDerStartvariablen) {
    struct Fall {
        const char* variable;
        const char* wert;
        bool laeuft;
    };
    const Fall faelle[] = {
        {"VINDORA_LAST", "1", true},          {"VINDORA_LAST", "0", false},
        {"VINDORA_LAST", "", false},          {"VINDORA_FENSTER", "1200x900", true},
        {"VINDORA_FENSTER", "1200", false},   {"VINDORA_FENSTER", "1200x900x2", false},
        {"VINDORA_LIVETEST", "", true},       {"VINDORA_SYNCTEST", "", true},
    };
    for (const Fall& f : faelle) {
        Uhr uhr;
        Aufbau a(48000.0, {{f.variable, f.wert}, {"VINDORA_OHNE_STARTTEMPO", "1"}});
        bool gelaufen = false;
        a.m->startHakenSetzen(f.variable, [&](AppModell&, const std::string&) { gelaufen = true; });
        a.starten();
        uhr.bis(10.0);
        EXPECT_EQ(gelaufen, f.laeuft) << f.variable << "=" << f.wert;
    }
}

// A callback-style driver's entry returns at once and plans its first step
// after its own delay.
TEST_F(SelbsttestTest, EintrittsVerzoegerungen) {
    struct Fall {
        void (*eintritt)(AppModell&, std::filesystem::path);
        double sekunden;
    };
    for (const Fall f : {Fall{synchron, 1.5}, Fall{klickzeit, 3.0}, Fall{session, 2.0}}) {
        Uhr uhr;
        Aufbau a;
        f.eintritt(*a.m, "e.json");
        ASSERT_EQ(uhr.plan.size(), 1u);
        EXPECT_DOUBLE_EQ(uhr.plan.begin()->first.first, f.sekunden);
        uhr.plan.clear();
    }
}

TEST_F(SelbsttestTest, Glaette) {
    struct Fall {
        std::vector<double> reihe;
        std::optional<Glaette> g;
    };
    const Fall faelle[] = {
        {{}, std::nullopt},
        {{0.3}, std::nullopt},
        {{0.4, 0.4, 0.4}, Glaette{0.0, 0.0, 0.0, 1.0}},
        // The wrap from 0.95 to 0.05 is a step of 0.1, not -0.9.
        {{0.85, 0.95, 0.05, 0.15}, Glaette{0.1, 0.0, 0.0, 0.0}},
        {{0.0, 0.1, 0.1, 0.3}, Glaette{0.1, std::sqrt(0.02 / 3.0), std::sqrt(0.02 / 3.0) / 0.1, 1.0 / 3.0}},
    };
    for (const Fall& f : faelle) {
        const auto g = glaette(f.reihe);
        ASSERT_EQ(g.has_value(), f.g.has_value());
        if (!g) continue;
        EXPECT_NEAR(g->mittel, f.g->mittel, 1e-12);
        EXPECT_NEAR(g->streuung, f.g->streuung, 1e-12);
        EXPECT_NEAR(g->relativ, f.g->relativ, 1e-9);
        EXPECT_DOUBLE_EQ(g->stillstand, f.g->stillstand);
    }
}

// The five formats written and read back, and a FLAC file filed into
// turntable 4's crate as a WAV file, on a crate and a temporary folder of
// the test's own.
TEST_F(SelbsttestTest, FormateHinUndZurueck) {
    Ordner kiste, tmp;
    // The test home's temporary folder comes back afterwards.
    const char* tmpVorher = std::getenv("TMPDIR");
    const std::string tmpZurueck = tmpVorher ? tmpVorher : "";
    setenv("VINDORA_ASSIGN", kiste.pfad.c_str(), 1);
    setenv("TMPDIR", tmp.pfad.c_str(), 1);
    Aufbau a;
    a.starten();
    const auto vorher = a.m->kiste()[3];
    const Ergebnis e = formate(*a.m);
    a.m->kisteLesen();
    const auto nachher = a.m->kiste()[3];
    unsetenv("VINDORA_ASSIGN");
    if (tmpZurueck.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", tmpZurueck.c_str(), 1);

    std::vector<std::string> schluessel;
    for (const auto& [k, w] : e) schluessel.push_back(k);
    EXPECT_EQ(schluessel, (std::vector<std::string>{"format_aac", "format_aiff", "format_alac", "format_flac",
                                                    "format_wav", "formateOk", "kisteFlac", "kisteFlacOk"}));
    auto text = [&](const char* k) { return std::get<std::string>(e.at(k).inhalt); };
    for (const char* k : {"format_wav", "format_aiff", "format_flac", "format_alac"})
        EXPECT_EQ(text(k).rfind("laenge 48000 rate 48000.0 korr ", 0), 0u) << k << ": " << text(k);
    EXPECT_EQ(text("format_aac").rfind("laenge ", 0), 0u) << text("format_aac");
    EXPECT_TRUE(std::get<bool>(e.at("formateOk").inhalt)) << json(e);
    EXPECT_EQ(text("kisteFlac"), "Test Riff 100 BPM.wav");
    EXPECT_TRUE(std::get<bool>(e.at("kisteFlacOk").inhalt)) << json(e);
    // The slot it used is empty again; the records there before stay.
    EXPECT_EQ(nachher, vorher);
}

namespace {

// The model on the offline driver, run by the test clock: every 1/30 s of
// clock time the engine renders that much audio and the model ticks.
void laufenLassen(Uhr& uhr, Aufbau& a, double bis) {
    const double schritt = 1.0 / 30.0;
    std::function<void()> takt = [&] {
        a.spielen(1600);
        a.zeit += schritt;
        a.m->tick();
        uhr.plan.emplace(std::pair{uhr.zeit + schritt, uhr.folge++}, takt);
    };
    uhr.plan.emplace(std::pair{uhr.zeit + schritt, uhr.folge++}, takt);
    uhr.bis(bis);
    uhr.plan.clear();
}

}  // namespace

namespace {

Aufgabe tonWarten(const Tonmaschine& ton, double sekunden, std::optional<double>& ende) {
    co_await warteTon(ton, sekunden);
    ende = jetzt();
}

}  // namespace

// The engine's clock decides: at full pace a wait ends on time, at half pace
// after twice as long, and an engine that stands still for good ends it
// after the standstill time instead of never.
TEST_F(SelbsttestTest, WartenAufDieTonuhr) {
    struct Fall {
        int64_t proTakt;  // samples rendered per 1/30 s of the clock
        double frueh, spaet;  // when the wait of 1 s from 0 may end
    };
    for (const Fall f : {Fall{1600, 1.0, 1.02}, Fall{800, 2.0, 2.02}, Fall{0, 11.0, 11.02}}) {
        Uhr uhr;
        Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
        a.starten();
        std::optional<double> ende;
        tonWarten(a.m->tonmaschine(), 1.0, ende);
        std::function<void()> takt = [&] {
            if (f.proTakt > 0) a.spielen(f.proTakt);
            uhr.plan.emplace(std::pair{uhr.zeit + 1.0 / 30.0, uhr.folge++}, takt);
        };
        uhr.plan.emplace(std::pair{1.0 / 30.0, uhr.folge++}, takt);
        uhr.bis(f.frueh - 0.02);
        EXPECT_FALSE(ende.has_value()) << f.proTakt;
        uhr.bis(12.0);
        uhr.plan.clear();
        ASSERT_TRUE(ende.has_value()) << f.proTakt;
        EXPECT_GE(*ende, f.frueh - 0.02) << f.proTakt;
        EXPECT_LE(*ende, f.spaet) << f.proTakt;
    }
}

// A whole live-play run on the offline engine: 25 keys, the tricks seen in
// the order they happen, and the crossfader's hard curve silencing side A.
TEST_F(SelbsttestTest, LiveSpielGanz) {
    Ordner o;
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    live(*a.m, o.pfad / "live.json");
    laufenLassen(uhr, a, 29.0);
    const QJsonObject e = QJsonDocument::fromJson(QByteArray::fromStdString(lies(o.pfad / "live.json"))).object();
    EXPECT_EQ(e.size(), 25);
    EXPECT_EQ(e.value("nachBremsen").toString(), "steht");
    EXPECT_EQ(e.value("nachAnwerfen").toString(), "wartetEins");
    EXPECT_EQ(e.value("danach").toString(), "keins");
    EXPECT_LT(e.value("imBackspinRate").toDouble(), 0.0);
    EXPECT_EQ(e.value("nachBackspin").toString(), "keins");
    EXPECT_NEAR(e.value("halbRate").toDouble(), 0.5, 0.01);
    EXPECT_GT(e.value("summeGanzLinks").toDouble(), 0.0);
    EXPECT_LT(e.value("summeGanzRechts").toDouble(), 1e-6);
}

namespace {

// A widget that notes the mouse events it receives.
class Fangfeld : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<std::pair<QEvent::Type, QPointF>> ereignisse;

protected:
    void mousePressEvent(QMouseEvent* e) override { ereignisse.emplace_back(e->type(), e->position()); }
    void mouseMoveEvent(QMouseEvent* e) override { ereignisse.emplace_back(e->type(), e->position()); }
    void mouseReleaseEvent(QMouseEvent* e) override { ereignisse.emplace_back(e->type(), e->position()); }
};

}  // namespace

// Mouse sequences land in the widget under the press, in window coordinates
// with the origin at the top left; the drag's moves and release follow the
// pressed widget even beyond its edge.
TEST_F(SelbsttestTest, MausfolgenInDieFenster) {
    QWidget fenster;
    fenster.setWindowTitle("Vindora");
    fenster.resize(400, 300);
    auto* feld = new Fangfeld(&fenster);
    feld->setGeometry(100, 50, 100, 100);
    fenster.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(hauptfenster(), &fenster);

    klicken(fenster, {150, 60});
    ziehen(fenster, {110, 60}, {310, 160}, 4);
    using T = QEvent::Type;
    const std::vector<std::pair<QEvent::Type, QPointF>> erwartet = {
        {T::MouseButtonPress, {50, 10}}, {T::MouseButtonRelease, {50, 10}}, {T::MouseButtonPress, {10, 10}},
        {T::MouseMove, {60, 35}},        {T::MouseMove, {110, 60}},         {T::MouseMove, {160, 85}},
        {T::MouseMove, {210, 110}},      {T::MouseButtonRelease, {210, 110}},
    };
    EXPECT_EQ(feld->ereignisse, erwartet);

    fenster.setWindowTitle("Anders");
    EXPECT_EQ(hauptfenster(), nullptr);
    EXPECT_EQ(erstesFenster(), &fenster);
}

// Keys go to the focused widget of the active window; the first editable
// text field is found depth first.
TEST_F(SelbsttestTest, TastenUndTextfeld) {
    QWidget fenster;
    fenster.setWindowTitle("Vindora");
    auto* gesperrt = new QLineEdit(&fenster);
    gesperrt->setReadOnly(true);
    auto* innen = new QWidget(&fenster);
    auto* feld = new QLineEdit(innen);
    auto* spaeter = new QLineEdit(&fenster);
    (void)spaeter;
    fenster.show();
    vorbereiten(fenster);
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() != &fenster) GTEST_SKIP() << "die Plattform aktiviert keine Fenster";

    EXPECT_EQ(textfeld(&fenster), feld);
    EXPECT_EQ(textfeld(nullptr), nullptr);
    feld->setFocus();
    taste(Taste::eins);
    taste(Taste::zwei);
    taste(Taste::drei);
    EXPECT_EQ(feld->text(), "123");
    taste(Taste::loeschen);
    EXPECT_EQ(feld->text(), "12");
    taste(Taste::eins, true);  // queued: nothing yet
    EXPECT_EQ(feld->text(), "12");
    QCoreApplication::processEvents();
    EXPECT_EQ(feld->text(), "121");
}

// The window-size hook: origin (40, 40) and the size asked for.
TEST_F(SelbsttestTest, Fenstergroesse) {
    QWidget fenster;
    fenster.setWindowTitle("Vindora");
    fenster.resize(300, 200);
    fenster.show();
    QCoreApplication::processEvents();
    fenstergroesse(1200, 900);
    EXPECT_EQ(fenster.geometry(), QRect(40, 40, 1200, 900));
}

// The load scenario 2.5 s after the start: effects and DJ filters on the
// four loop tracks.
TEST_F(SelbsttestTest, LastSzenario) {
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_LAST", "1"}, {"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    uhr.bis(2.4);
    EXPECT_EQ(a.m->spur(0).effektAnteil, 0.0f);
    uhr.bis(2.5);
    struct Zeile {
        EffektArt art;
        float filter;
    };
    const Zeile tabelle[] = {
        {EffektArt::delay, 0.35f}, {EffektArt::hall, 0.35f}, {EffektArt::delay, 0.65f}, {EffektArt::hall, 0.65f}};
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.m->spur(i).effektArt, tabelle[i].art) << i;
        EXPECT_EQ(a.m->spur(i).effektAnteil, 0.6f) << i;
        EXPECT_EQ(a.m->spur(i).filter, tabelle[i].filter) << i;
    }
}

// The beat offset of a deck: the worked cases of the start-up test (half a
// loop stays positive, one sample more wraps, a standstill divides by 0.01,
// a clock before beat 0 counts from the loop's end).
TEST_F(SelbsttestTest, TaktVersatz) {
    struct Fall {
        double stellung;
        int64_t laenge;
        double rate;
        int64_t zaehler, phase;
        double ms;
    };
    const double sr = 1000.0;
    for (const Fall f : {Fall{500.0, 1000, 1.0, 0, 0, 500.0}, Fall{501.0, 1000, 1.0, 0, 0, -499.0},
                         Fall{10.0, 1000, 0.0, 400, 0, 1000.0}, Fall{750.0, 1000, 1.0, 0, 250, 0.0},
                         Fall{650.0, 1000, 2.0, 300, 0, 25.0}, Fall{0.0, 0, 1.0, 5, 0, 0.0}}) {
        Tonmaschine::Taktdaten t;
        t.stellung = f.stellung;
        t.laenge = f.laenge;
        t.rate = f.rate;
        t.zaehler = f.zaehler;
        t.phase = f.phase;
        EXPECT_NEAR(taktVersatzMs(t, sr), f.ms, 1e-9) << f.stellung << " " << f.rate << " " << f.phase;
    }
}

// Without VINDORA_ASSIGN every driver that changes records writes only the
// refusal, and the offset list of empty decks is four dashes.
TEST_F(SelbsttestTest, OhneKisteVerweigert) {
    Ordner o;
    Uhr uhr;
    const char* vorher = std::getenv("VINDORA_ASSIGN");
    const std::string zurueck = vorher ? vorher : "";
    setenv("VINDORA_ASSIGN", "", 1);
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    kiste(*a.m, o.pfad / "kiste.json");
    start(*a.m, o.pfad / "start.json");
    wechsel(*a.m, o.pfad / "wechsel.json");
    ablegen(*a.m, o.pfad / "ablegen.json");
    bedienung(*a.m, o.pfad / "bedienung.json");
    laufenLassen(uhr, a, 4.0);
    const Liste leer = versatz(*a.m, 48000.0);
    if (vorher)
        setenv("VINDORA_ASSIGN", zurueck.c_str(), 1);
    else
        unsetenv("VINDORA_ASSIGN");
    for (const char* n : {"kiste.json", "start.json", "wechsel.json", "ablegen.json", "bedienung.json"})
        EXPECT_EQ(lies(o.pfad / n), "{\n  \"fehler\" : \"VINDORA_ASSIGN fehlt\"\n}") << n;
    ASSERT_EQ(leer.size(), 4u);
    for (const Wert& w : leer) EXPECT_EQ(std::get<std::string>(w.inhalt), "\u2014");
}

// The fresh-crate test takes VINDORA_KISTENBPM only as a whole number; a
// padded value is ignored. Empty decks give the sentinels.
TEST_F(SelbsttestTest, FrischeKisteTempo) {
    struct Fall {
        const char* wert;
        double bpm;
    };
    Ordner kiste;
    // Unset again however the test ends.
    struct Umgebung {
        Umgebung(const std::filesystem::path& k) { setenv("VINDORA_ASSIGN", k.c_str(), 1); }
        ~Umgebung() {
            unsetenv("VINDORA_KISTENBPM");
            unsetenv("VINDORA_ASSIGN");
        }
    } umgebung(kiste.pfad);
    for (const Fall f : {Fall{"96", 96.0}, Fall{" 96", -1.0}, Fall{"96 ", -1.0}, Fall{"schnell", -1.0}}) {
        Ordner o;
        Uhr uhr;
        setenv("VINDORA_KISTENBPM", f.wert, 1);
        Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
        a.starten();
        // Nothing on the turntables: the crate's records stay where they are.
        for (int64_t t = 0; t < 4; ++t)
            for (int64_t s = 0; s < 8; ++s) std::filesystem::remove_all(Plattenkiste::fachOrdner(t, s));
        a.m->kisteLesen();
        kisteFrisch(*a.m, o.pfad / "frisch.json");
        laufenLassen(uhr, a, 12.0);
        const QJsonObject e = QJsonDocument::fromJson(QByteArray::fromStdString(lies(o.pfad / "frisch.json"))).object();
        EXPECT_EQ(e.value("bpmVorher").toDouble(), f.bpm) << f.wert;
        EXPECT_EQ(e.value("sandbox").toString(), "keine");
        for (const char* k : {"takt0", "takt2"}) {
            const QJsonArray t = e.value(k).toArray();
            ASSERT_EQ(t.size(), 4) << k;
            for (const QJsonValue& v : t) EXPECT_EQ(v.toString(), "99999.00") << k;
        }
        for (const QJsonValue& v : e.value("kisteFach1").toArray()) EXPECT_EQ(v.toString(), "leer");
    }
}

namespace {

QJsonObject ergebnisLesen(const std::filesystem::path& p) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(lies(p))).object();
}

}  // namespace

// A whole autoslice run on the offline engine: the 16 keys, a slice plan
// while autoslice is on and none after, and the loop in time throughout.
TEST_F(SelbsttestTest, AutosliceGanz) {
    Ordner o;
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    autoslice(*a.m, o.pfad / "a.json");
    laufenLassen(uhr, a, 9.0);
    const QJsonObject e = ergebnisLesen(o.pfad / "a.json");
    EXPECT_EQ(e.size(), 16) << lies(o.pfad / "a.json");
    EXPECT_GT(e.value("planStuecke").toInt(), 1);
    EXPECT_FALSE(e.value("planNachAus").toBool());
    EXPECT_EQ(e.value("meldungNachAus").toString(), "Spur 1: Autoslice aus, Spur spielt wie aufgenommen.");
    EXPECT_NEAR(e.value("rateBei150").toDouble(), 1.25, 1e-9);
    EXPECT_LE(std::abs(e.value("restVersatzMs").toDouble()), 2.0);
    // The raw recording keeps its 30 ms lateness.
    EXPECT_GT(std::abs(e.value("originalVersatzMs").toDouble()), 20.0);
    for (const char* k : {"taktVersatzBei120Ms", "taktVersatzBei150Ms", "taktVersatzNachPauseMs",
                          "taktVersatzNachScratchMs"})
        EXPECT_LE(std::abs(e.value(k).toDouble()), 20.0) << k;
}

// A whole downbeat run on the offline engine: 53 keys, the undo restoring
// the samples, and a line expected for the needle.
TEST_F(SelbsttestTest, EinsGanz) {
    Ordner o;
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    eins(*a.m, o.pfad / "e.json");
    laufenLassen(uhr, a, 10.0);
    const QJsonObject e = ergebnisLesen(o.pfad / "e.json");
    EXPECT_EQ(e.size(), 53) << lies(o.pfad / "e.json");
    EXPECT_TRUE(e.value("mitPlanNahtlos").toBool());
    EXPECT_TRUE(e.value("nachWiderrufenGleich").toBool());
    EXPECT_FALSE(e.value("nadelErwartet").toString().isEmpty());
    EXPECT_NE(e.value("nadelErwartet").toString(), QStringLiteral("?"));
    EXPECT_DOUBLE_EQ(e.value("bpm16").toDouble(), 240.0);
    EXPECT_DOUBLE_EQ(e.value("bpmZurueck").toDouble(), 120.0);
}

// Loop arithmetic of the video test, with its own worked examples.
TEST_F(SelbsttestTest, KreisUndRaster) {
    EXPECT_NEAR(kreisAbstand(0.95, 0.05), 0.1, 1e-12);
    EXPECT_NEAR(kreisAbstand(0.25, 0.75), 0.5, 1e-12);
    EXPECT_NEAR(kreisAbstand(0.3, 1.3), 0.0, 1e-12);
    EXPECT_NEAR(gefaltet(0.9), -0.1, 1e-12);
    EXPECT_NEAR(gefaltet(-0.7), 0.3, 1e-12);
    EXPECT_DOUBLE_EQ(gefaltet(0.5), 0.5);
    EXPECT_NEAR(*rasterAbstand(0.26, 4), 0.04, 1e-12);
    EXPECT_DOUBLE_EQ(*rasterAbstand(0.375, 4), 0.5);
    EXPECT_FALSE(rasterAbstand(0.26, 0));
    // The sound's move over a held stretch, scaled back to 0.5 s when the
    // stretch ran long: (from, to, loops/s, seconds, expected).
    const struct {
        double von, bis, rate, dauer, soll;
    } wege[] = {
        {0.10, 0.39, 0.58, 0.50, 0.29},               // on time: the plain distance
        {0.10, 0.56, 0.58, 0.79, 0.46 * 0.5 / 0.79},  // 0.29 s late
        {0.90, 0.36, 0.58, 0.79, 0.46 * 0.5 / 0.79},  // across the loop's end
        {0.20, 0.56, 1.60, 0.85, 0.2},                // 1.36 loops: the whole one from the rate
        {0.40, 0.40, 0.00, 0.90, 0.0},                // not playing
    };
    for (const auto& w : wege) EXPECT_NEAR(tonWeg(w.von, w.bis, w.rate, w.dauer, 0.5), w.soll, 1e-9) << w.von;
    EXPECT_DOUBLE_EQ(fussabdruckAus(157286400), 150.0);
    EXPECT_DOUBLE_EQ(fussabdruckAus(std::nullopt), -1.0);
    EXPECT_GT(fussabdruckMB(), 0.0);
}

// The picture difference: equal pictures 0, black against white 255, other
// sizes -1; alpha never counts.
TEST_F(SelbsttestTest, Bildunterschied) {
    QImage schwarz(8, 4, QImage::Format_ARGB32);
    schwarz.fill(qRgba(0, 0, 0, 255));
    QImage weiss(8, 4, QImage::Format_ARGB32);
    weiss.fill(qRgba(255, 255, 255, 255));
    EXPECT_DOUBLE_EQ(unterschied(schwarz, schwarz), 0.0);
    EXPECT_DOUBLE_EQ(unterschied(schwarz, weiss), 255.0);
    EXPECT_DOUBLE_EQ(unterschied(schwarz, QImage(8, 5, QImage::Format_ARGB32)), -1.0);
    QImage halb(8, 4, QImage::Format_ARGB32);
    halb.fill(qRgba(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(unterschied(schwarz, halb), 0.0);
    QImage grau(8, 4, QImage::Format_RGB32);
    grau.fill(qRgb(30, 60, 90));
    EXPECT_DOUBLE_EQ(unterschied(schwarz, grau), 60.0);
}

// Without a video the test waits its 20 s and writes the failure object
// with the one measurement taken before.
TEST_F(SelbsttestTest, VideoOhneVideo) {
    Ordner o;
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    video(*a.m, o.pfad / "video.json");
    uhr.bis(19.9);
    EXPECT_FALSE(std::filesystem::exists(o.pfad / "video.json"));
    uhr.bis(20.1);
    const QJsonObject e = QJsonDocument::fromJson(QByteArray::fromStdString(lies(o.pfad / "video.json"))).object();
    EXPECT_EQ(e.keys(), (QStringList{"fehler", "fussabdruckVorherMB"}));
    EXPECT_EQ(e.value("fehler").toString(), "kein Video geladen: " + a.m->meldung());
    EXPECT_GT(e.value("fussabdruckVorherMB").toDouble(), 0.0);
}

// The hand's schedule: a late wake-up shortens the next sleep, a step
// already due sleeps not at all.
TEST_F(SelbsttestTest, HandTakt) {
    Uhr uhr;
    uhr.bis(10.0);
    EXPECT_NEAR(bisSchritt(10.0, 1), 1.0 / 60.0, 1e-6);
    uhr.bis(10.05);
    EXPECT_DOUBLE_EQ(bisSchritt(10.0, 2), 0.0);
    EXPECT_NEAR(bisSchritt(10.0, 4), 4.0 / 60.0 - 0.05, 1e-6);
}

// The show's hand: no turn at the first step, and the turns add up to the
// swing H(1 - cos 2πft).
TEST_F(SelbsttestTest, ShowHand) {
    EXPECT_DOUBLE_EQ(drehSchritt(0.08, 1.2, 0), 0.0);
    double summe = 0.0;
    for (int64_t i = 0; i < 30; ++i) summe += drehSchritt(0.08, 1.2, i);
    const double t = 30.0 / 60.0;
    EXPECT_NEAR(summe, 0.08 * (1.0 - std::cos(2.0 * std::numbers::pi * 1.2 * t)), 0.004);
}

// The manual scenes without a taker: each scene announced, waited for 10 s,
// and "ende" written after all three.
TEST_F(SelbsttestTest, HandbuchOhneBildnehmer) {
    Ordner o;
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    handbuch(*a.m, o.pfad);
    uhr.bis(4.55);
    EXPECT_FALSE(std::filesystem::exists(o.pfad / "haupt.bereit"));
    uhr.bis(4.65);
    EXPECT_TRUE(std::filesystem::exists(o.pfad / "haupt.bereit"));
    // Announced at 2.0 + 2.6, then 100 waits of 0.1 s and the crate's 1.4 s.
    uhr.bis(15.95);
    EXPECT_FALSE(std::filesystem::exists(o.pfad / "kiste.bereit"));
    uhr.bis(16.05);
    EXPECT_TRUE(std::filesystem::exists(o.pfad / "kiste.bereit"));
    uhr.bis(40.0);
    EXPECT_TRUE(std::filesystem::exists(o.pfad / "taktstriche.bereit"));
    EXPECT_TRUE(std::filesystem::exists(o.pfad / "ende"));
    EXPECT_TRUE(std::filesystem::is_empty(o.pfad / "haupt.bereit"));
}

// Answers left from an earlier run end each wait at its first check: the
// manual scenes are through after their settle times alone.
TEST_F(SelbsttestTest, HandbuchMitAntworten) {
    Ordner o;
    Uhr uhr;
    for (const char* n : {"haupt", "kiste", "taktstriche"}) std::ofstream(o.pfad / (std::string(n) + ".fertig")) << "x";
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    handbuch(*a.m, o.pfad);
    uhr.bis(2.0 + 2.6 + 1.4 + 0.6 + 2.5 + 0.8 - 0.05);
    EXPECT_FALSE(std::filesystem::exists(o.pfad / "ende"));
    uhr.bis(2.0 + 2.6 + 1.4 + 0.6 + 2.5 + 0.8 + 0.05);
    EXPECT_TRUE(std::filesystem::exists(o.pfad / "ende"));
}

// Without a window the introduction test posts no key: the card stays as
// it was, and the result says so.
TEST_F(SelbsttestTest, EinfuehrungOhneFenster) {
    Ordner o;
    Uhr uhr;
    for (int n = 1; n <= 8; ++n) std::ofstream(o.pfad / ("seite" + std::to_string(n) + ".fertig")) << "x";
    Aufbau a(48000.0, {{"VINDORA_OHNE_STARTTEMPO", "1"}});
    a.starten();
    einfuehrung(*a.m, o.pfad);
    uhr.bis(20.0);
    const QJsonObject e =
        QJsonDocument::fromJson(QByteArray::fromStdString(lies(o.pfad / "ergebnis.json"))).object();
    EXPECT_EQ(e.keys(), (QStringList{"escSchliesst", "offenBeimStart", "returnBlaettert", "taste1SchaltetNicht"}));
    EXPECT_TRUE(e.value("taste1SchaltetNicht").toBool());
    EXPECT_FALSE(e.value("returnBlaettert").toBool());
    EXPECT_EQ(e.value("escSchliesst").toBool(), !e.value("offenBeimStart").toBool());
    for (int n = 1; n <= 8; ++n) EXPECT_TRUE(std::filesystem::exists(o.pfad / ("seite" + std::to_string(n) + ".bereit")));
    EXPECT_FALSE(std::filesystem::exists(o.pfad / "ende"));
}

namespace {

// Pixels brighter than `schwelle` (mean of red, green and blue) in the rows y0 ..< y1.
int hellePunkte(const QImage& b, int schwelle, int y0 = 0, int y1 = -1) {
    int n = 0;
    if (y1 < 0) y1 = b.height();
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < b.width(); ++x) {
            const QRgb c = b.pixel(x, y);
            n += (qRed(c) + qGreen(c) + qBlue(c)) / 3 > schwelle;
        }
    return n;
}

double mittlereHelligkeit(const QImage& b) {
    double s = 0.0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const QRgb c = b.pixel(x, y);
            s += (qRed(c) + qGreen(c) + qBlue(c)) / 3.0;
        }
    return s / (static_cast<double>(b.width()) * b.height());
}

}  // namespace

// The two picture hooks through the start-up: nothing before their 1 s and
// the half second of layout, then the settings view (460 x 1300, dark, with
// its texts) and the three meters (656 x 254 over black, one preset a row).
TEST_F(SelbsttestTest, BildhakenSchreibenEinstellungenUndMesser) {
    Ordner o;
    const auto einstellungen = o.pfad / "einstellungen.png", messer = o.pfad / "vu.png";
    Uhr uhr;
    Aufbau a(48000.0, {{"VINDORA_EINSTELLUNGEN", einstellungen.string()},
                       {"VINDORA_VUBILD", messer.string()},
                       {"VINDORA_OHNE_STARTTEMPO", "1"}});
    anmelden(*a.m);
    a.starten();
    uhr.bis(1.49);
    EXPECT_FALSE(std::filesystem::exists(einstellungen));
    EXPECT_FALSE(std::filesystem::exists(messer));
    uhr.bis(1.5);
    EXPECT_FALSE(a.zaehle("VINDORA_EINSTELLUNGEN") || a.zaehle("VINDORA_VUBILD")) << "no \"nicht verfügbar\"";

    const QImage e(QString::fromStdString(einstellungen.string()));
    ASSERT_FALSE(e.isNull());
    EXPECT_EQ(e.size(), QSize(460, 1300));
    EXPECT_LT(mittlereHelligkeit(e), 80.0) << "the dark palette";
    EXPECT_GT(hellePunkte(e, 150, 0, 650), 500) << "texts in the upper half";
    EXPECT_GT(hellePunkte(e, 150, 650, 1300), 500) << "texts in the lower half: laid out to 1300";

    const QImage v(QString::fromStdString(messer.string()));
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(v.size(), QSize(656, 254));
    EXPECT_EQ(v.convertToFormat(QImage::Format_ARGB32_Premultiplied), vuBild());
    for (const QPoint p : {QPoint(3, 3), QPoint(652, 3), QPoint(3, 250), QPoint(652, 250), QPoint(300, 86)})
        EXPECT_EQ(v.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
    // Each row shows its own preset: lit segments in all three, and no two alike.
    int lit[3];
    for (int i = 0; i < 3; ++i) {
        lit[i] = hellePunkte(v, 120, 8 + 82 * i, 82 + 82 * i);
        EXPECT_GT(lit[i], 300) << i;
    }
    EXPECT_NE(lit[0], lit[1]);
    EXPECT_NE(lit[1], lit[2]);
}

TEST_F(SelbsttestTest, BildhakenOhneOrdnerSchreibenNichts) {
    Uhr uhr;
    Aufbau a;
    a.starten();
    const std::filesystem::path weg = "/tmp/vindora-gibt-es-nicht-71/bild.png";
    einstellungenBild(*a.m, weg);
    vuBildSchreiben(*a.m, weg);
    uhr.bis(1.0);
    EXPECT_FALSE(std::filesystem::exists(weg.parent_path()));
}

// The accessibility dump over a window with the meter panel and the light
// organ: the chrome knob is a slider over its range, the meter two progress
// indicators, the light organ nothing at all.
TEST_F(SelbsttestTest, BedienungshilfenDesMesserfeldsOhneLichtorgel) {
    Ordner o;
    Uhr uhr;
    Aufbau a;
    a.starten();
    QMainWindow fenster;
    fenster.setWindowTitle(QStringLiteral("Vindora"));
    auto* mitte = new QWidget;
    auto* lage = new QHBoxLayout(mitte);
    auto* panel = new FluoreszenzPanel(*a.m);
    panel->setMinimumSize(400, 60);
    lage->addWidget(panel);
    auto* orgel = new Lichtorgel(a.m->lampenStand());
    orgel->setMinimumSize(120, 60);
    lage->addWidget(orgel);
    fenster.setCentralWidget(mitte);
    fenster.resize(700, 120);
    fenster.show();
    a.m->live().vu = {-3.0, 20.0, 2.0, -1.0};
    panel->takt();
    panel->dimmer()->setzen(0.5);

    bedienungshilfen(o.pfad / "ax.json");
    uhr.bis(kBedienVerzoegerung);
    const QJsonObject ergebnis = QJsonDocument::fromJson(QByteArray::fromStdString(lies(o.pfad / "ax.json"))).object();
    std::map<std::string, std::pair<std::string, std::string>> gefunden;  // label -> role, value
    for (const QJsonValue& v : ergebnis.value(QLatin1String("elemente")).toArray()) {
        const QJsonObject e = v.toObject();
        gefunden[e.value(QLatin1String("label")).toString().toStdString()] = {
            e.value(QLatin1String("rolle")).toString().toStdString(),
            e.value(QLatin1String("wert")).toString().toStdString()};
        EXPECT_EQ(e.value(QLatin1String("hilfe")).toString().indexOf(QLatin1String("Lichtorgel")), -1)
            << "the light organ is hidden";
    }
    ASSERT_TRUE(gefunden.count("Helligkeit der Pegelanzeige"));
    EXPECT_EQ(gefunden["Helligkeit der Pegelanzeige"], (std::pair<std::string, std::string>{"Slider", "0.5"}));
    ASSERT_TRUE(gefunden.count("Summe"));
    EXPECT_EQ(gefunden["Summe"].first, "ProgressBar");
    EXPECT_NEAR(std::stod(gefunden["Summe"].second), FluoreszenzVU::anteil(-3.0), 1e-9);
    ASSERT_TRUE(gefunden.count("Eingang"));
    EXPECT_EQ(gefunden["Eingang"], (std::pair<std::string, std::string>{"ProgressBar", "1"})) << "at most full";
    for (const QJsonValue& z : ergebnis.value(QLatin1String("besucht")).toArray())
        EXPECT_EQ(z.toString().indexOf(QLatin1String("Lichtorgel")), -1) << z.toString().toStdString();

    // The slider sets the knob as the hand does, and so the setting.
    QAccessibleInterface* knopf = QAccessible::queryAccessibleInterface(panel->dimmer());
    ASSERT_NE(knopf, nullptr);
    ASSERT_NE(knopf->valueInterface(), nullptr);
    EXPECT_EQ(knopf->valueInterface()->minimumValue().toDouble(), 0.25);
    EXPECT_EQ(knopf->valueInterface()->maximumValue().toDouble(), 1.0);
    knopf->valueInterface()->setCurrentValue(0.1);
    EXPECT_EQ(panel->dimmer()->wert(), 0.25);
    EXPECT_EQ(Einstellungen::vuHelligkeit.lesen(), 0.25);
    // The light organ shows its help as a tooltip but tells assistive technology nothing.
    EXPECT_FALSE(orgel->toolTip().isEmpty());
    QAccessibleInterface* lampen = QAccessible::queryAccessibleInterface(orgel);
    ASSERT_NE(lampen, nullptr);
    EXPECT_TRUE(lampen->state().invisible);
    EXPECT_TRUE(lampen->text(QAccessible::Description).isEmpty());
    EXPECT_TRUE(lampen->text(QAccessible::Help).isEmpty());
}
