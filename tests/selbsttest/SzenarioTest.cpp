// The self-test scenarios against the built program: each case starts
// `vindora` headless with a home and crate of its own, real audio through
// the private JACK server of the test fixture, the scenario's variable and
// VINDORA_BEENDEN=1, waits for it to quit, and checks the JSON result: every
// key present, and the figures plausible. Figures that depend on timing are
// checked loosely, because the machines running this are shared.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string lies(const fs::path& p) {
    std::ifstream d(p);
    return {std::istreambuf_iterator<char>(d), std::istreambuf_iterator<char>()};
}

// One run of the program.
class Lauf {
public:
    Lauf() {
        char vorlage[] = "/tmp/vindora-szenario-XXXXXX";
        if (const char* h = mkdtemp(vorlage)) heim_ = h;
        EXPECT_FALSE(heim_.empty()) << "kein Ordner in /tmp";
    }
    // Every case shows its result; a failed one also the program's output
    // and its log. The folder goes either way.
    ~Lauf() {
        std::cout << (::testing::Test::HasFailure() ? bericht() : text_) << "\n";
        std::error_code f;
        if (!heim_.empty()) fs::remove_all(heim_, f);
    }

    const fs::path& heim() const { return heim_; }
    fs::path ergebnis() const { return heim_ / "ergebnis.json"; }

    // Starts the program with the scenario's variables and waits up to
    // `sekunden` for it to end. The result file, when there is one. A hook
    // whose file is no verdict does not end the program: with `bisDatei`
    // the run waits for the file instead and then stops the program.
    std::optional<QJsonObject> starten(const std::map<std::string, std::string>& variablen, int sekunden,
                                       bool bisDatei = false) {
        const char* programm = std::getenv("VINDORA_PROGRAMM");
        const char* jack = std::getenv("VINDORA_JACK_ORDNER");
        if (!programm || !jack || heim_.empty()) return std::nullopt;
        for (const char* unter : {"config", "data", "state", "cache", "run", "Music"}) fs::create_directories(heim_ / unter);
        fs::permissions(heim_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        // ALSA gets a device name that names no card, so PortAudio finds JACK alone.
        std::ofstream(heim_ / "alsa.conf") << "pcm.keins {\n  type hw\n  card 99\n}\n";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QLatin1String("VINDORA_"))) env.remove(name);
        auto setze = [&](const std::string& n, const std::string& w) {
            env.insert(QString::fromStdString(n), QString::fromStdString(w));
        };
        setze("QT_QPA_PLATFORM", "offscreen");
        setze("HOME", heim_.string());
        setze("XDG_CONFIG_HOME", (heim_ / "config").string());
        setze("XDG_DATA_HOME", (heim_ / "data").string());
        setze("XDG_STATE_HOME", (heim_ / "state").string());
        setze("XDG_CACHE_HOME", (heim_ / "cache").string());
        setze("XDG_RUNTIME_DIR", (heim_ / "run").string());
        setze("XDG_MUSIC_DIR", (heim_ / "Music").string());
        setze("TMPDIR", heim_.string());
        setze("ALSA_CONFIG_PATH", (heim_ / "alsa.conf").string());
        const std::string server = lies(fs::path(jack) / "name");
        setze("JACK_DEFAULT_SERVER", server.substr(0, server.find('\n')));
        setze("VINDORA_AUSGANG", "JACK Audio Connection Kit:system");
        setze("VINDORA_EINGANG", "JACK Audio Connection Kit:system");
        setze("VINDORA_KANAELE", "2");
        setze("VINDORA_ASSIGN", (heim_ / "Kiste").string());
        setze("VINDORA_PROTOKOLL", (heim_ / "ton.log").string());
        setze("VINDORA_STUMM", "1");
        setze("VINDORA_BEENDEN", "1");
        for (const auto& [n, w] : variablen) setze(n, w);

        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QString::fromStdString(heim_.string()));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromUtf8(programm), {});
        if (!p.waitForStarted(10000)) {
            ADD_FAILURE() << "startet nicht: " << programm;
            return std::nullopt;
        }
        if (bisDatei) {
            for (int i = 0; i < sekunden * 10 && !lesbar(); ++i) p.waitForFinished(100);
            p.kill();
            p.waitForFinished(5000);
            ausgabe_ = p.readAll().toStdString();
        } else {
            const bool beendet = p.waitForFinished(sekunden * 1000);
            if (!beendet) {
                p.kill();
                p.waitForFinished(5000);
            }
            ausgabe_ = p.readAll().toStdString();
            EXPECT_TRUE(beendet) << "nach " << sekunden << " s nicht beendet";
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            // Also what a sanitizer build reports at the end (a leak, say).
            if (beendet) {
                EXPECT_EQ(p.exitCode(), 0) << "Exit-Code";
            }
        }
        if (!fs::exists(ergebnis())) {
            ADD_FAILURE() << "kein Ergebnis";
            return std::nullopt;
        }
        const std::string text = lies(ergebnis());
        text_ = text;
        EXPECT_NE(text.back(), '\n') << "no line feed at the end";
        QJsonParseError f{};
        const QJsonDocument d = QJsonDocument::fromJson(QByteArray::fromStdString(text), &f);
        if (!d.isObject()) {
            ADD_FAILURE() << "kein JSON-Objekt: " << f.errorString().toStdString() << "\n" << text;
            return std::nullopt;
        }
        return d.object();
    }

    // The program's output, its audio log and the result, for a failure.
    std::string bericht() const {
        return "--- Ausgabe\n" + ausgabe_ + "\n--- ton.log\n" + lies(heim_ / "ton.log") + "\n--- Ergebnis\n" + text_;
    }

private:
    // The result is complete once it parses.
    bool lesbar() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(lies(ergebnis()))).isObject();
    }

    fs::path heim_;
    std::string ausgabe_;
    std::string text_;
};

bool vorhanden() {
    if (!std::getenv("VINDORA_PROGRAMM")) return false;
    return std::getenv("VINDORA_JACK_ORDNER") && fs::exists(fs::path(std::getenv("VINDORA_JACK_ORDNER")) / "name");
}

#define VORAUSSETZUNG()                                                                        \
    if (!vorhanden()) GTEST_SKIP() << "kein Programm oder JACK-Server der Testumgebung";

void schluesselPruefen(const QJsonObject& o, const std::vector<std::string>& schluessel) {
    EXPECT_FALSE(o.contains(QLatin1String("fehler")));
    std::vector<std::string> da;
    for (const QString& k : o.keys()) da.push_back(k.toStdString());
    std::vector<std::string> soll = schluessel;
    std::sort(soll.begin(), soll.end());
    EXPECT_EQ(da, soll);
}

double zahl(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    EXPECT_TRUE(v.isDouble()) << k << " ist keine Zahl";
    return v.toDouble(std::nan(""));
}

std::string text(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    EXPECT_TRUE(v.isString()) << k << " ist kein Text";
    return v.toString().toStdString();
}

// The two deck offsets of a two-deck measurement, in ms.
std::vector<double> decks(const QJsonObject& o, const char* k) {
    const QJsonArray a = o.value(QLatin1String(k)).toArray();
    std::vector<double> ms;
    for (const QJsonValue& v : a) ms.push_back(std::strtod(v.toString().toStdString().c_str(), nullptr));
    EXPECT_EQ(ms.size(), 2u) << k;
    return ms;
}

}  // namespace

// The drum loop, 30 ms late, recorded: the pipeline finds 120 BPM and puts
// the hits onto the grid.
TEST(Szenario, Synchron) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_SYNCTEST", l.ergebnis().string()}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"bpmVorher", "bpmNachher", "meldung", "laenge", "restVersatzMs"});
    EXPECT_NEAR(zahl(*o, "bpmNachher"), 120.0, 0.5);
    // Two bars at 48 kHz, less at most the latency the recording skips.
    EXPECT_LE(zahl(*o, "laenge"), 192000);
    EXPECT_GE(zahl(*o, "laenge"), 180000);
    EXPECT_LE(std::abs(zahl(*o, "restVersatzMs")), 2.0);
}

// Two clicks on a playing turntable 1: pause, then play again.
TEST(Szenario, Klickzeit) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_KLICKZEIT", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"vorher", "msBisPause", "msBisWiedergabe", "nachher"});
    EXPECT_EQ(text(*o, "vorher"), "wiedergabe");
    EXPECT_EQ(text(*o, "nachher"), "wiedergabe");
    for (const char* k : {"msBisPause", "msBisWiedergabe"}) {
        EXPECT_GE(zahl(*o, k), 0.0) << k;
        EXPECT_LE(zahl(*o, k), 5000.0) << k;
    }
}

// Three seconds of session, exported as WAV next to the result.
TEST(Szenario, Session) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_SESSIONTEST", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"meldung", "vorhanden", "datei"});
    EXPECT_TRUE(o->value(QLatin1String("vorhanden")).toBool());
    EXPECT_EQ(text(*o, "meldung").rfind("Session exportiert: ", 0), 0u);
    const fs::path datei = text(*o, "datei");
    EXPECT_EQ(datei, l.heim() / "Vindora-Session-Test.wav");
    std::error_code f;
    // About 3 s of audio: far more than a header.
    EXPECT_GT(fs::file_size(datei, f), 100000u);
}

// Brake, restart, backspin, half and normal speed, filter and crossfader on
// a recorded drum loop.
TEST(Szenario, Live) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_LIVETEST", l.ergebnis().string()}}, 100);
    ASSERT_TRUE(o);
    schluesselPruefen(*o,
                      {"slip", "bremsZeit", "vorherTaktMs", "vorherRate", "pegelVorher", "nachBremsen",
                       "pegelGebremst", "nachAnwerfen", "danach", "angeworfenTaktMs", "angeworfenRate",
                       "imBackspinRate", "nachBackspin", "backspinTaktMs", "backspinRate", "halbTaktMs", "halbRate",
                       "33TaktMs", "33Rate", "pegelOhneFilter", "pegelTiefpass", "pegelHochpass", "summeMitte",
                       "summeGanzRechts", "summeGanzLinks"});
    EXPECT_TRUE(o->value(QLatin1String("slip")).toBool());
    EXPECT_DOUBLE_EQ(zahl(*o, "bremsZeit"), 0.8);
    // In time with the metronome before the tricks and after each that
    // keeps time (slip is on); 99999 means no comparison at all.
    for (const char* k : {"vorherTaktMs", "angeworfenTaktMs", "backspinTaktMs", "33TaktMs"})
        EXPECT_LE(std::abs(zahl(*o, k)), 20.0) << k;
    for (const char* k : {"vorherRate", "angeworfenRate", "backspinRate", "33Rate"})
        EXPECT_NEAR(zahl(*o, k), 1.0, 0.05) << k;
    EXPECT_NEAR(zahl(*o, "halbRate"), 0.5, 0.05);
    EXPECT_LT(zahl(*o, "imBackspinRate"), 0.0);
    EXPECT_EQ(text(*o, "nachBremsen"), "steht");
    EXPECT_TRUE(text(*o, "nachAnwerfen") == "wartetEins" || text(*o, "nachAnwerfen") == "keins");
    EXPECT_EQ(text(*o, "danach"), "keins");
    EXPECT_EQ(text(*o, "nachBackspin"), "keins");
    // Levels, judged from the averages (a single reading of a drum loop may
    // fall into a gap): the stopped record is quiet, both filter ends take
    // level away, fully on side B the loop on side A is gone.
    EXPECT_GT(zahl(*o, "pegelOhneFilter"), 0.0);
    EXPECT_LT(zahl(*o, "pegelGebremst"), 0.1 * zahl(*o, "pegelOhneFilter"));
    EXPECT_LT(zahl(*o, "pegelTiefpass"), zahl(*o, "pegelOhneFilter"));
    EXPECT_LT(zahl(*o, "pegelHochpass"), zahl(*o, "pegelOhneFilter"));
    EXPECT_GT(zahl(*o, "summeMitte"), 0.0);
    EXPECT_GT(zahl(*o, "summeGanzLinks"), 0.0);
    EXPECT_LT(zahl(*o, "summeGanzRechts"), 0.1 * zahl(*o, "summeGanzLinks"));
}

// Slot 1 of turntables 1 and 2 together through speed and tempo changes.
TEST(Szenario, SyncPruef) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_SYNCPRUEF", l.ergebnis().string()}}, 100);
    ASSERT_TRUE(o);
    schluesselPruefen(*o,
                      {"slip", "0_start", "1_spur2_45_zurueck", "2a_schieber_mitte_sofort", "2b_schieber_losgelassen",
                       "3a_spur1_schieber_stehen_gelassen", "3b_spur2_gebremst", "4_nach_sync", "4_nach_sync_kunst",
                       "4_nach_sync_anzeige", "4_meldung", "5_vier_s_spaeter"});
    // Locked at the start, back in time once deck 2 is at 33 and its slider
    // released, and both in time after "Sync".
    for (const char* k : {"0_start", "1_spur2_45_zurueck", "2b_schieber_losgelassen", "4_nach_sync"})
        for (const double ms : decks(*o, k)) EXPECT_LE(std::abs(ms), 20.0) << k;
    // Deck 1 left at a tempo factor of 0.95 drifts.
    EXPECT_GT(std::abs(decks(*o, "3a_spur1_schieber_stehen_gelassen")[0]), 20.0);
    const std::string gebremst = text(*o, "3b_spur2_gebremst");
    EXPECT_TRUE(gebremst == "steht" || gebremst.rfind("bremsen(", 0) == 0) << gebremst;
    const QJsonArray anzeige = o->value(QLatin1String("4_nach_sync_anzeige")).toArray();
    ASSERT_EQ(anzeige.size(), 2);
    EXPECT_EQ(anzeige[0].toDouble(), 1.0);
    EXPECT_EQ(anzeige[1].toDouble(), 1.0);
    EXPECT_FALSE(text(*o, "4_meldung").empty());
}

// The turntable position sampled at 60 Hz while the demo loops play: it
// moves forwards, and the interpolated series moves more evenly than the
// raw one, which changes only with the 30 Hz tick.
TEST(Szenario, Glatt) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_GLATTTEST", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}}, 60, true);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"roh", "glatt", "proben"});
    EXPECT_GE(zahl(*o, "proben"), 60);
    const QJsonObject roh = o->value(QLatin1String("roh")).toObject();
    const QJsonObject glatt = o->value(QLatin1String("glatt")).toObject();
    for (const QJsonObject& g : {roh, glatt}) {
        schluesselPruefen(g, {"mittel", "streuung", "relativ", "stillstand"});
        EXPECT_GT(zahl(g, "mittel"), 0.0);
    }
    EXPECT_LT(zahl(glatt, "relativ"), zahl(roh, "relativ"));
}
