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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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
        for (const char* unter : {"config", "data", "state", "cache", "run", "Music", "tmp"})
            fs::create_directories(heim_ / unter);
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
        setze("TMPDIR", (heim_ / "tmp").string());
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

        // The drivers' files belong into the home's folders and the crate;
        // where the program would write without them, nothing may change.
        const Bestand draussenVorher = draussen();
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
        EXPECT_EQ(draussen(), draussenVorher) << "Dateien außerhalb der Testordner geändert";
        for (const fs::directory_entry& e : fs::directory_iterator(heim_)) {
            static const std::set<std::string> erlaubt = {"config", "data",     "state",   "cache",     "run",
                                                           "Music",  "tmp",      "Kiste",   "alsa.conf", "ton.log",
                                                           "ergebnis.json", "ergebnis.json.los"};
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(erlaubt.count(name) || extraErlaubt_.count(name)) << "fremde Datei im Testordner: " << name;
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

    // Further names the scenario may leave in the home's top folder.
    void erlauben(const std::string& name) { extraErlaubt_.insert(name); }

    // Every file and folder under the places the program would write to
    // without the test's home (the real home's settings, data, crate, Trash)
    // and the self-tests' work folders in the real temporary folder: path,
    // size and modification time.
    using Bestand = std::map<std::string, std::pair<uintmax_t, int64_t>>;
    static Bestand draussen() {
        Bestand b;
        std::vector<fs::path> wurzeln;
        if (const char* h = std::getenv("HOME"); h && *h) {
            const fs::path heim(h);
            for (const char* o : {".config/Vindora", ".local/share/Vindora", ".local/state/Vindora", ".cache/Vindora",
                                  ".local/share/Trash", "Music/Vindora"})
                wurzeln.push_back(heim / o);
        }
        std::error_code f;
        const fs::path tmp = fs::temp_directory_path(f);
        if (!f) {
            for (fs::directory_iterator it(tmp, f); !f && it != fs::directory_iterator(); it.increment(f)) {
                const std::string n = it->path().filename().string();
                if (n.rfind("vindora-formate-", 0) == 0 || n.rfind("vindora-kiste-", 0) == 0) wurzeln.push_back(it->path());
            }
        }
        for (const fs::path& w : wurzeln) {
            std::error_code g;
            if (!fs::exists(w, g)) continue;
            b[w.string()] = {0, 0};
            for (fs::recursive_directory_iterator it(w, fs::directory_options::skip_permission_denied, g);
                 !g && it != fs::recursive_directory_iterator(); it.increment(g)) {
                std::error_code h;
                const uintmax_t groesse = it->is_regular_file(h) ? it->file_size(h) : 0;
                const auto zeit = it->last_write_time(h).time_since_epoch().count();
                b[it->path().string()] = {groesse, static_cast<int64_t>(zeit)};
            }
        }
        return b;
    }

private:
    // The result is complete once it parses.
    bool lesbar() const {
        return QJsonDocument::fromJson(QByteArray::fromStdString(lies(ergebnis()))).isObject();
    }

    fs::path heim_;
    std::set<std::string> extraErlaubt_;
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
    l.erlauben("Vindora-Session-Test.wav");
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
    // fall into a gap): the stopped record is quiet, the high-pass takes
    // level away, fully on side B the loop on side A is gone. The meter
    // follows the kick's peaks, which the full low-pass keeps: its level
    // stays within a hair of the unfiltered one, never clearly above.
    EXPECT_GT(zahl(*o, "pegelOhneFilter"), 0.0);
    EXPECT_LT(zahl(*o, "pegelGebremst"), 0.1 * zahl(*o, "pegelOhneFilter"));
    EXPECT_LT(zahl(*o, "pegelTiefpass"), 1.03 * zahl(*o, "pegelOhneFilter"));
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

namespace {

bool wahr(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    EXPECT_TRUE(v.isBool()) << k << " ist kein Wahrheitswert";
    return v.toBool();
}

std::vector<std::string> texte(const QJsonObject& o, const char* k) {
    const QJsonValue v = o.value(QLatin1String(k));
    EXPECT_TRUE(v.isArray()) << k << " ist keine Liste";
    std::vector<std::string> t;
    for (const QJsonValue& w : v.toArray()) {
        EXPECT_TRUE(w.isString()) << k;
        t.push_back(w.toString().toStdString());
    }
    return t;
}

const std::string kStrich = "\u2014";

// A beat-offset list: four entries, each "—" or a number with one decimal.
void versatzListe(const QJsonObject& o, const char* k) {
    const auto t = texte(o, k);
    EXPECT_EQ(t.size(), 4u) << k;
    for (const std::string& s : t) {
        if (s == kStrich) continue;
        const size_t punkt = s.find('.');
        EXPECT_TRUE(punkt != std::string::npos && s.size() - punkt == 2) << k << ": " << s;
    }
}

double ms(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

}  // namespace

// The tempo slider and turntable 1's volume knob under synthetic mouse
// events, then the five formats written and read back and a FLAC file filed
// into turntable 4's crate as WAV.
TEST(Szenario, Bedienung) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_BEDIENTEST", l.ergebnis().string()}}, 90);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"lageBPM", "lageKnopf", "bpmVorher", "aktiv", "bpmNachKlick", "bpmKlickOk", "bpmNachZug",
                           "bpmZugErwartet", "bpmZugOk", "knopfNachKlick", "knopfKlickOk", "knopfNachDoppelklick",
                           "knopfDoppelklickOk", "knopfKleinerZug", "knopfGrosserZug", "knopfRastetOk", "alleOk",
                           "format_wav", "format_aiff", "format_flac", "format_alac", "format_aac", "formateOk",
                           "kisteFlac", "kisteFlacOk"});
    EXPECT_NEAR(zahl(*o, "bpmNachKlick"), 165.0, 1.5);
    EXPECT_NEAR(zahl(*o, "bpmNachZug"), zahl(*o, "bpmZugErwartet"), 1.0);
    EXPECT_NEAR(zahl(*o, "knopfNachKlick"), 0.1667, 0.03);
    EXPECT_NEAR(zahl(*o, "knopfNachDoppelklick"), 0.8, 0.001);
    EXPECT_NEAR(zahl(*o, "knopfKleinerZug"), 0.8, 0.001);
    EXPECT_GT(zahl(*o, "knopfGrosserZug"), 0.85);
    for (const char* k : {"format_wav", "format_aiff", "format_flac", "format_alac"})
        EXPECT_EQ(text(*o, k).rfind("laenge 48000 rate 48000.0 korr ", 0), 0u) << k << ": " << text(*o, k);
    EXPECT_EQ(text(*o, "kisteFlac"), "Test Riff 100 BPM.wav");
    for (const char* k : {"bpmKlickOk", "bpmZugOk", "knopfKlickOk", "knopfDoppelklickOk", "knopfRastetOk", "formateOk",
                          "kisteFlacOk", "alleOk"})
        EXPECT_TRUE(wahr(*o, k)) << k;
    // The record filed for the check is gone from the crate again.
    std::error_code f;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(l.heim() / "Kiste", f))
        EXPECT_NE(e.path().filename().string().rfind("Test Riff", 0), 0u) << e.path();
}

// Records assigned, replaced, loaded while playing and from a standstill,
// a swap undone, a slot emptied, a broken file refused, a record filed into
// turntable 2, and the crate popover open.
TEST(Szenario, Kiste) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_KISTENTEST", l.ergebnis().string()}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"zuweisenA", "fach3Dateien", "kiste13", "nachLaden", "ersetzen", "fach3NachErsetzen",
                           "geladenNachErsetzen", "vorAuflegen", "ausDemStand", "undoText", "undo", "fach6NachLeeren",
                           "kiste16", "kaputtZugewiesen", "fach8Dateien", "kaputtMeldung", "einsortiert", "teller2",
                           "teller2Zustand", "fenster"});
    EXPECT_TRUE(wahr(*o, "zuweisenA"));
    EXPECT_EQ(texte(*o, "fach3Dateien"), std::vector<std::string>{"Beat 120.wav"});
    EXPECT_EQ(text(*o, "kiste13"), "Beat 120.wav");
    const QJsonObject nachLaden = o->value(QLatin1String("nachLaden")).toObject();
    schluesselPruefen(nachLaden, {"autoslice", "zustand", "sekunden", "geladen", "platte", "meldung"});
    EXPECT_EQ(text(nachLaden, "zustand"), "wiedergabe");
    EXPECT_NEAR(zahl(nachLaden, "sekunden"), 4.0, 0.05);
    EXPECT_EQ(zahl(nachLaden, "geladen"), 2);
    EXPECT_TRUE(wahr(*o, "ersetzen"));
    EXPECT_EQ(texte(*o, "fach3NachErsetzen"), std::vector<std::string>{"Kurz.wav"});
    const QJsonObject stand = o->value(QLatin1String("ausDemStand")).toObject();
    schluesselPruefen(stand, {"kunststueck", "bewegt", "sekunden"});
    EXPECT_TRUE(wahr(stand, "bewegt"));
    const QJsonObject undo = o->value(QLatin1String("undo")).toObject();
    schluesselPruefen(undo, {"vorher", "nachher", "geladen", "meldung"});
    EXPECT_TRUE(texte(*o, "fach6NachLeeren").empty());
    EXPECT_EQ(text(*o, "kiste16"), "leer");
    EXPECT_FALSE(wahr(*o, "kaputtZugewiesen"));
    EXPECT_TRUE(texte(*o, "fach8Dateien").empty());
    EXPECT_FALSE(text(*o, "kaputtMeldung").empty());
    EXPECT_TRUE(wahr(*o, "einsortiert"));
    const auto teller2 = texte(*o, "teller2");
    EXPECT_EQ(teller2.size(), 8u);
    EXPECT_NE(std::find(teller2.begin(), teller2.end(), "Beat 120.wav"), teller2.end());
    const QJsonArray fenster = o->value(QLatin1String("fenster")).toArray();
    bool haupt = false;
    for (const QJsonValue& w : fenster) {
        schluesselPruefen(w.toObject(), {"klasse", "nummer", "titel"});
        haupt = haupt || w.toObject().value(QLatin1String("titel")).toString() == QLatin1String("Vindora");
    }
    EXPECT_TRUE(haupt);
    // The generated source files lie in the program's temporary folder,
    // not beside the crate.
    EXPECT_FALSE(fs::exists(l.heim() / "quelle"));
}

// The crate as a first start finds it: slot 1 of each turntable put on,
// and each deck measured against the beat grid three times.
TEST(Szenario, KisteFrisch) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_KISTENFRISCH", l.ergebnis().string()}, {"VINDORA_KISTENBPM", "96"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"bpmVorher", "ordner", "ordnerEcht", "ordnerSchreibbar", "kisteFach1", "handbuch",
                           "sandbox", "nach1", "nach2", "nach3", "nach4", "takt0", "takt1", "takt2", "rate0", "rate1",
                           "rate2"});
    EXPECT_EQ(zahl(*o, "bpmVorher"), 96.0);
    EXPECT_EQ(fs::path(text(*o, "ordner")), l.heim() / "Kiste");
    EXPECT_TRUE(wahr(*o, "ordnerSchreibbar"));
    EXPECT_EQ(text(*o, "sandbox"), "keine");
    const auto fach1 = texte(*o, "kisteFach1");
    ASSERT_EQ(fach1.size(), 4u);
    for (const std::string& n : fach1) EXPECT_NE(n, "leer");
    for (const char* k : {"nach1", "nach2", "nach3", "nach4"})
        schluesselPruefen(o->value(QLatin1String(k)).toObject(), {"bpm", "meldung"});
    for (const char* k : {"takt0", "takt1", "takt2"}) {
        const auto t = texte(*o, k);
        ASSERT_EQ(t.size(), 4u) << k;
        for (const std::string& s : t) {
            EXPECT_EQ(s.size() - s.find('.'), 3u) << k << ": " << s;
            EXPECT_LE(std::abs(ms(s)), 20.0) << k << ": " << s;
        }
    }
    for (const char* k : {"rate0", "rate1", "rate2"}) {
        const auto t = texte(*o, k);
        ASSERT_EQ(t.size(), 4u) << k;
        for (const std::string& s : t) {
            EXPECT_EQ(s.size() - s.find('.'), 5u) << k << ": " << s;
            EXPECT_GT(ms(s), 0.0) << k << ": " << s;
        }
    }
}

// With the start records on: the crate, the start state, the decks on the
// beat together, alone and joined, and a slot emptied stays empty when the
// seeding runs again.
TEST(Szenario, Start) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_STARTTEST", l.ergebnis().string()}, {"VINDORA_STARTPLATTEN", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"kiste", "beispiele", "zustand", "bpm", "meldung", "merker", "alleVersatzMs",
                           "teller2AlleinMs", "teller4DazuMs", "fach1NachLeerenUndNeustart"});
    const auto kiste = texte(*o, "kiste");
    ASSERT_EQ(kiste.size(), 4u);
    for (const std::string& n : kiste) EXPECT_NE(n, "leer");
    EXPECT_EQ(o->value(QLatin1String("beispiele")).toArray().size(), 4);
    EXPECT_EQ(texte(*o, "zustand").size(), 5u);
    EXPECT_TRUE(wahr(*o, "merker"));
    for (const char* k : {"alleVersatzMs", "teller2AlleinMs", "teller4DazuMs"}) versatzListe(*o, k);
    const auto alle = texte(*o, "alleVersatzMs");
    for (const std::string& s : alle) {
        EXPECT_NE(s, kStrich);
        EXPECT_LE(std::abs(ms(s)), 20.0) << s;
    }
    const auto allein = texte(*o, "teller2AlleinMs");
    EXPECT_EQ(allein[0], kStrich);
    EXPECT_NE(allein[1], kStrich);
    EXPECT_EQ(allein[2], kStrich);
    EXPECT_EQ(allein[3], kStrich);
    const auto dazu = texte(*o, "teller4DazuMs");
    EXPECT_NE(dazu[1], kStrich);
    EXPECT_NE(dazu[3], kStrich);
    EXPECT_LE(std::abs(ms(dazu[1])), 20.0);
    EXPECT_LE(std::abs(ms(dazu[3])), 20.0);
    EXPECT_EQ(text(*o, "fach1NachLeerenUndNeustart"), "leer");
}

// A record put onto the playing turntable 1 waits for the loop's end.
TEST(Szenario, Wechsel) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_WECHSELTEST", l.ergebnis().string()}, {"VINDORA_STARTPLATTEN", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"vorher", "restErwartetMs", "meldungWartend", "wartetFach", "gewechseltNachMs",
                           "abstandZumEndeMs", "nachher", "zustand", "laengeTeller1", "meldung"});
    versatzListe(*o, "vorher");
    versatzListe(*o, "nachher");
    EXPECT_EQ(zahl(*o, "wartetFach"), 1);
    const double rest = zahl(*o, "restErwartetMs");
    const double gewechselt = zahl(*o, "gewechseltNachMs");
    EXPECT_GT(rest, 0.0);
    EXPECT_LT(gewechselt, 12000.0);
    // Not at once but at the seam. The wait is wall-clock time, the rest
    // the engine's: a test server that renders slower than real time on a
    // busy machine makes the wait longer, never shorter.
    EXPECT_GT(gewechselt, rest - 100.0);
    EXPECT_LT(std::abs(zahl(*o, "abstandZumEndeMs")), 50.0);
    EXPECT_GT(zahl(*o, "laengeTeller1"), 0);
    EXPECT_EQ(texte(*o, "zustand")[0], "wiedergabe");
    EXPECT_TRUE(fs::exists(l.heim() / "Kiste" / "Teller 1" / "Fach 2" / "Wechsel 96 BPM.wav"));
}

// Thirty lamp samples while the start records play, after the start marker.
TEST(Szenario, Licht) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_LICHTTEST", l.ergebnis().string()}, {"VINDORA_STARTPLATTEN", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"lampen", "zustand"});
    EXPECT_TRUE(fs::exists(l.heim() / "ergebnis.json.los"));
    EXPECT_EQ(fs::file_size(l.heim() / "ergebnis.json.los"), 0u);
    const auto zeilen = texte(*o, "lampen");
    ASSERT_EQ(zeilen.size(), 30u);
    double summe = 0.0;
    for (const std::string& z : zeilen) {
        const size_t teil = z.find(" | spielt ");
        ASSERT_NE(teil, std::string::npos) << z;
        EXPECT_EQ(z.substr(teil), " | spielt true") << z;
        std::istringstream werte(z.substr(0, teil));
        std::string w;
        int n = 0;
        while (werte >> w) {
            EXPECT_EQ(w.size() - w.find('.'), 3u) << z;
            summe += ms(w);
            ++n;
        }
        EXPECT_EQ(n, 3) << z;
    }
    // The lamps light with the music.
    EXPECT_GT(summe, 0.0);
    for (const std::string& z : texte(*o, "zustand")) EXPECT_FALSE(z.empty());
}

// A drum loop recorded, filed into slot 3, reloaded bit for bit, sorted in,
// filed into turntable 4's crate; an empty turntable refused.
TEST(Szenario, Ablegen) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_ABLEGETEST", l.ergebnis().string()}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"eigeneVorher", "abgelegt", "fach3", "geladenNachAblegen", "eigeneNachher", "meldung",
                           "wieder", "einsortiert", "teller1Kiste", "inFremdeKiste", "teller4Fach1", "leererTeller",
                           "leerMeldung"});
    EXPECT_TRUE(wahr(*o, "eigeneVorher"));
    EXPECT_TRUE(wahr(*o, "abgelegt"));
    EXPECT_EQ(text(*o, "fach3").rfind("Aufnahme 1 ", 0), 0u) << text(*o, "fach3");
    EXPECT_EQ(zahl(*o, "geladenNachAblegen"), 2);
    EXPECT_FALSE(wahr(*o, "eigeneNachher"));
    const QJsonObject wieder = o->value(QLatin1String("wieder")).toObject();
    schluesselPruefen(wieder, {"gleicheLaenge", "bitgleich", "bpm", "zustand"});
    EXPECT_TRUE(wahr(wieder, "gleicheLaenge"));
    EXPECT_TRUE(wahr(wieder, "bitgleich"));
    EXPECT_NEAR(zahl(wieder, "bpm"), 120.0, 0.01);
    EXPECT_EQ(text(wieder, "zustand"), "wiedergabe");
    EXPECT_EQ(texte(*o, "teller1Kiste").size(), 8u);
    EXPECT_TRUE(wahr(*o, "inFremdeKiste"));
    EXPECT_EQ(text(*o, "teller4Fach1").rfind("Aufnahme 1 ", 0), 0u) << text(*o, "teller4Fach1");
    EXPECT_FALSE(wahr(*o, "leererTeller"));
    EXPECT_FALSE(text(*o, "leerMeldung").empty());
}

// A short session recorded while the start records play, listened to, and
// a third press that asks before a new one.
TEST(Szenario, SessionAnhoeren) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o =
        l.starten({{"VINDORA_SESSIONANHOERTEST", l.ergebnis().string()}, {"VINDORA_STARTPLATTEN", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"nimmtAuf", "vorhanden", "telleSpielenVorAnhoeren", "spieltSession", "tellerAngehalten",
                           "meldungAnhoeren", "endetVonSelbst", "fragtVorNeuer", "nimmtNichtAufOhneAntwort"});
    for (const char* k : {"nimmtAuf", "vorhanden", "telleSpielenVorAnhoeren", "spieltSession", "tellerAngehalten",
                          "endetVonSelbst", "fragtVorNeuer", "nimmtNichtAufOhneAntwort"})
        EXPECT_TRUE(wahr(*o, k)) << k;
}

// Without a crate named by VINDORA_ASSIGN every driver that changes records
// refuses and leaves the default crate alone.
TEST(Szenario, OhneKisteVerweigert) {
    VORAUSSETZUNG();
    Lauf l;
    for (const char* n : {"kiste.json", "start.json", "wechsel.json", "ablegen.json"}) l.erlauben(n);
    const auto o = l.starten({{"VINDORA_ASSIGN", ""},
                              {"VINDORA_BEENDEN", "0"},
                              {"VINDORA_BEDIENTEST", l.ergebnis().string()},
                              {"VINDORA_KISTENTEST", (l.heim() / "kiste.json").string()},
                              {"VINDORA_STARTTEST", (l.heim() / "start.json").string()},
                              {"VINDORA_WECHSELTEST", (l.heim() / "wechsel.json").string()},
                              {"VINDORA_ABLEGETEST", (l.heim() / "ablegen.json").string()}},
                             60, true);
    ASSERT_TRUE(o);
    const std::string verweigert = "{\n  \"fehler\" : \"VINDORA_ASSIGN fehlt\"\n}";
    for (const char* n : {"ergebnis.json", "kiste.json", "start.json", "wechsel.json", "ablegen.json"})
        EXPECT_EQ(lies(l.heim() / n), verweigert) << n;
    // The default crate holds only what the start-up seeded.
    std::error_code f;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(l.heim() / "Music", f)) {
        const std::string n = e.path().filename().string();
        for (const char* fremd : {"Beat 120", "Kurz", "Kaputt", "Wechsel", "Aufnahme", "Test Riff"})
            EXPECT_NE(n.rfind(fremd, 0), 0u) << e.path();
    }
}
