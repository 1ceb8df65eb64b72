// The self-test scenarios against the built program: each case starts
// `vindora` headless with a home and crate of its own, real audio through
// the private JACK server of the test fixture, the scenario's variable and
// VINDORA_BEENDEN=1, waits for it to quit, and checks the JSON result: every
// key present, and the figures plausible. Figures that depend on timing are
// checked loosely, because the machines running this are shared.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QRect>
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
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <ctime>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Testvideo.h"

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
        if (!laufen(variablen, sekunden, bisDatei ? std::function<bool()>([this] { return lesbar(); }) : nullptr))
            return std::nullopt;
        if (!fs::exists(ergebnis())) {
            ADD_FAILURE() << "kein Ergebnis";
            return std::nullopt;
        }
        return json();
    }

    // Ends the program with SIGTERM, which it holds back while it opens or
    // closes its JACK client: killed in there it would leave JACK's
    // metadata database locked for every later client. SIGKILL only when
    // it does not end.
    static void beenden(QProcess& p) {
        p.terminate();
        if (p.waitForFinished(5000)) return;
        p.kill();
        p.waitForFinished(5000);
    }

    // Runs the program as `starten` does; with `fertig` until that holds
    // (then the program is stopped) instead of until it quits. False when
    // it could not be started.
    bool laufen(const std::map<std::string, std::string>& variablen, int sekunden,
                const std::function<bool()>& fertig = nullptr) {
        const char* programm = std::getenv("VINDORA_PROGRAMM");
        const char* jack = std::getenv("VINDORA_JACK_ORDNER");
        if (!programm || !jack || heim_.empty()) return false;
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
            return false;
        }
        if (fertig) {
            for (int i = 0; i < sekunden * 10 && !fertig(); ++i) p.waitForFinished(100);
            beenden(p);
            ausgabe_ = p.readAll().toStdString();
        } else {
            const bool beendet = p.waitForFinished(sekunden * 1000);
            if (!beendet) beenden(p);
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
        return true;
    }

    // The result file as a JSON object.
    std::optional<QJsonObject> json() {
        const std::string text = lies(ergebnis());
        text_ = text;
        EXPECT_TRUE(!text.empty() && text.back() != '\n') << "no line feed at the end";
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
                if (n.rfind("vindora-formate-", 0) == 0 || n.rfind("vindora-kiste-", 0) == 0 ||
                    n.rfind("vindora-videotest-", 0) == 0)
                    wurzeln.push_back(it->path());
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
    // Levels, judged from the averages (2 s of engine audio each): the
    // stopped record is quiet, the high-pass takes level away, fully on
    // side B the loop on side A is gone. The full low-pass keeps the kick,
    // most of the loop's energy: its level stays near the unfiltered one,
    // never clearly above.
    EXPECT_GT(zahl(*o, "pegelOhneFilter"), 0.0);
    EXPECT_LT(zahl(*o, "pegelGebremst"), 0.1 * zahl(*o, "pegelOhneFilter"));
    EXPECT_LT(zahl(*o, "pegelTiefpass"), 1.15 * zahl(*o, "pegelOhneFilter"));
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

// The two picture hooks in the running program: the settings view and the
// level meter written as PNG, dark and drawn.
TEST(Szenario, Bildhaken) {
    VORAUSSETZUNG();
    Lauf l;
    const fs::path einstellungen = l.heim() / "tmp" / "einstellungen.png", messer = l.heim() / "tmp" / "vu.png";
    // Until both read as whole pictures.
    const auto ganz = [](const fs::path& p) { return !QImage(QString::fromStdString(p.string())).isNull(); };
    ASSERT_TRUE(l.laufen({{"VINDORA_EINSTELLUNGEN", einstellungen.string()}, {"VINDORA_VUBILD", messer.string()}}, 60,
                         [&] { return ganz(einstellungen) && ganz(messer); }));
    QImage e(QString::fromStdString(einstellungen.string())), v(QString::fromStdString(messer.string()));
    ASSERT_FALSE(e.isNull());
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(e.size(), QSize(460, 1300));
    EXPECT_EQ(v.size(), QSize(656, 254));
    std::set<QRgb> farbenE, farbenV;
    int64_t summe = 0, proben = 0;
    for (int y = 0; y < e.height(); y += 4)
        for (int x = 0; x < e.width(); x += 4) {
            const QRgb c = e.pixel(x, y);
            farbenE.insert(c);
            summe += (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            ++proben;
        }
    for (int y = 0; y < v.height(); y += 2)
        for (int x = 0; x < v.width(); x += 2) farbenV.insert(v.pixel(x, y));
    EXPECT_LT(summe / std::max<int64_t>(proben, 1), 80) << "dark";
    EXPECT_GE(farbenE.size(), 20u);
    EXPECT_GE(farbenV.size(), 20u);
    EXPECT_EQ(v.pixel(2, 2), qRgb(0, 0, 0));
}

namespace {

std::vector<int64_t> ganze(const QJsonObject& o, const char* k) {
    std::vector<int64_t> z;
    for (const QJsonValue& v : o.value(QLatin1String(k)).toArray()) z.push_back(v.toInteger());
    return z;
}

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

// Typing into the tempo field stays in the field; the key "1" outside it
// reaches turntable 1; track 2 is scratched backwards and released; the
// mix is exported twice and track 3 normalised.
TEST(Szenario, Tasten) {
    VORAUSSETZUNG();
    Lauf l;
    // The two exports land next to the result.
    l.erlauben("Vindora-Export.m4a");
    l.erlauben("Vindora-Export.wav");
    const auto o = l.starten({{"VINDORA_TASTENTEST", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}}, 90);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"fokusImFeld", "spurenVorher", "feldText", "spurenNachTippen", "bpmNachReturn",
                           "spur1NachTaste1", "rateSpur2BeimScratch", "rateSpur2NachLoslassen",
                           "wiedergabeRateNach132", "referenzTempo", "exportM4A", "exportWAV", "spitzeSpur3Vorher",
                           "normalisiertMeldung", "spitzeSpur3Nachher", "fertig"});
    EXPECT_TRUE(wahr(*o, "fokusImFeld"));
    EXPECT_EQ(text(*o, "feldText"), "132");
    EXPECT_EQ(texte(*o, "spurenVorher").size(), 5u);
    EXPECT_EQ(texte(*o, "spurenNachTippen"), texte(*o, "spurenVorher"));
    EXPECT_EQ(texte(*o, "spurenVorher")[0], "wiedergabe");
    EXPECT_DOUBLE_EQ(zahl(*o, "bpmNachReturn"), 132.0);
    EXPECT_EQ(text(*o, "spur1NachTaste1"), "pause");
    EXPECT_LT(zahl(*o, "rateSpur2BeimScratch"), 0.0);
    EXPECT_GT(zahl(*o, "rateSpur2NachLoslassen"), 0.5);
    EXPECT_NEAR(zahl(*o, "wiedergabeRateNach132"), 1.1, 0.01);
    EXPECT_DOUBLE_EQ(zahl(*o, "referenzTempo"), 120.0);
    for (const char* k : {"exportM4A", "exportWAV"}) EXPECT_FALSE(text(*o, k).empty()) << k;
    std::error_code f;
    EXPECT_GT(fs::file_size(l.heim() / "Vindora-Export.wav", f), 100000u);
    EXPECT_GT(fs::file_size(l.heim() / "Vindora-Export.m4a", f), 1000u);
    EXPECT_GT(zahl(*o, "spitzeSpur3Vorher"), 0.0);
    EXPECT_GT(zahl(*o, "spitzeSpur3Nachher"), zahl(*o, "spitzeSpur3Vorher"));
    EXPECT_FALSE(text(*o, "normalisiertMeldung").empty());
    EXPECT_TRUE(wahr(*o, "fertig"));
}

// Closing the main window with loops asks the quit question; its first
// button quits.
TEST(Szenario, Schliessen) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten(
        {{"VINDORA_SCHLIESSTEST", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}, {"VINDORA_BEENDEN", "0"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"frageGezeigt", "titel", "knoepfe"});
    EXPECT_TRUE(wahr(*o, "frageGezeigt"));
    EXPECT_EQ(text(*o, "titel"), "Vindora wirklich beenden?");
    EXPECT_EQ(texte(*o, "knoepfe"), (std::vector<std::string>{"Beenden", "Abbrechen"}));
}

// The accessibility tree of the main window: labelled elements, among them
// the volume knobs, and the overview of its first levels.
TEST(Szenario, Bedienungshilfen) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_AXTEST", l.ergebnis().string()}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"elemente", "besucht"});
    const QJsonArray elemente = o->value(QLatin1String("elemente")).toArray();
    EXPECT_GT(elemente.size(), 10);
    bool knopf = false;
    for (const QJsonValue& v : elemente) {
        const QJsonObject e = v.toObject();
        schluesselPruefen(e, {"rolle", "label", "wert", "aktionen", "hilfe"});
        if (e.value(QLatin1String("label")).toString() == QStringLiteral("Lautstärke")) knopf = true;
    }
    EXPECT_TRUE(knopf) << "kein Lautstärkeregler";
    const std::vector<std::string> besucht = texte(*o, "besucht");
    ASSERT_FALSE(besucht.empty());
    EXPECT_EQ(besucht[0].rfind("QMainWindow Window kinder=", 0), 0u) << besucht[0];
    for (const std::string& z : besucht) EXPECT_NE(z.find(" kinder="), std::string::npos) << z;
}

// Two drags down on the volume knob of track 1 turn it to zero in the model
// and the engine; track 2 turned down from the model goes silent.
TEST(Szenario, Regler) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_REGLERTEST", l.ergebnis().string()}, {"VINDORA_DEMO", "1"}}, 60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"vorherModell", "vorherTon", "nachZug1Modell", "nachZug1Ton", "nachherModell",
                           "nachherTon", "pegelSpur1", "rahmen", "modellwegSpur2Ton", "modellwegPegelSpur2"});
    EXPECT_NEAR(zahl(*o, "vorherModell"), 0.8, 1e-6);
    EXPECT_NEAR(zahl(*o, "vorherTon"), 0.8, 1e-6);
    EXPECT_NEAR(zahl(*o, "nachZug1Modell"), 0.0, 1e-6);
    EXPECT_NEAR(zahl(*o, "nachZug1Ton"), 0.0, 1e-6);
    EXPECT_NEAR(zahl(*o, "nachherModell"), 0.0, 1e-6);
    EXPECT_NEAR(zahl(*o, "nachherTon"), 0.0, 1e-6);
    EXPECT_LT(zahl(*o, "pegelSpur1"), 0.05);
    EXPECT_EQ(zahl(*o, "modellwegSpur2Ton"), 0.0);
    EXPECT_LT(zahl(*o, "modellwegPegelSpur2"), 0.05);
    EXPECT_EQ(text(*o, "rahmen").front(), '(');
}

// In the open bar-line sheet the fourth line, 40 ms late, is dragged to 3
// points beside its suggestion and snaps onto it, then 60 points further.
TEST(Szenario, StrichZiehen) {
    VORAUSSETZUNG();
    Lauf l;
    // The model keeps the cut loop of autoslice beside it.
    l.erlauben("autoslice-spur1.wav");
    const auto o = l.starten({{"VINDORA_STRICHTEST", l.ergebnis().string()},
                              {"VINDORA_DEMO", "1"},
                              {"VINDORA_TAKTSTRICHE", "1"}},
                             60);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"vorschlag", "vorher", "nachEinrasten", "nachZiehen", "msGegenVorschlag", "msErwartet",
                           "meldung", "anzeige"});
    const std::vector<int64_t> vorschlag = ganze(*o, "vorschlag");
    const std::vector<int64_t> vorher = ganze(*o, "vorher");
    ASSERT_GE(vorschlag.size(), 4u);
    ASSERT_EQ(vorher.size(), vorschlag.size());
    EXPECT_EQ(vorher[3] - vorschlag[3], 1920);  // 40 ms at 48 kHz
    // Snapped onto its suggestion: with every line on its suggestion the
    // track is back on the automatic lines.
    if (o->value(QLatin1String("nachEinrasten")).isString()) {
        EXPECT_EQ(text(*o, "nachEinrasten"), "Automatik");
    } else {
        const std::vector<int64_t> eingerastet = ganze(*o, "nachEinrasten");
        ASSERT_EQ(eingerastet.size(), vorschlag.size());
        EXPECT_EQ(eingerastet[3], vorschlag[3]);
    }
    const std::vector<int64_t> gezogen = ganze(*o, "nachZiehen");
    ASSERT_EQ(gezogen.size(), vorschlag.size());
    EXPECT_GT(gezogen[3], vorschlag[3]);
    EXPECT_GT(zahl(*o, "msErwartet"), 0.0);
    EXPECT_NEAR(zahl(*o, "msGegenVorschlag"), zahl(*o, "msErwartet"), 0.15 * zahl(*o, "msErwartet"));
    EXPECT_FALSE(ganze(*o, "anzeige").empty());
}

// Autoslice cuts the late drum loop onto the grid; it stays in time at 150
// BPM, after pause and restart and after a backward scratch.
TEST(Szenario, Autoslice) {
    VORAUSSETZUNG();
    Lauf l;
    // The model keeps the cut loop of autoslice beside it.
    l.erlauben("autoslice-spur1.wav");
    const auto o = l.starten({{"VINDORA_AUTOSLICETEST", l.ergebnis().string()}}, 90);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"meldung", "widerrufenText", "restVersatzMs", "originalVersatzMs", "taktVersatzBei120Ms",
                           "rateBei150", "taktVersatzBei150Ms", "taktStreuungBei150Ms", "schlaegeJeRunde",
                           "planStuecke", "taktVersatzNachPauseMs", "taktStreuungNachPauseMs",
                           "taktVersatzNachScratchMs", "taktStreuungNachScratchMs", "planNachAus", "meldungNachAus"});
    EXPECT_GT(zahl(*o, "planStuecke"), 1);
    EXPECT_LE(std::abs(zahl(*o, "restVersatzMs")), 2.0);
    EXPECT_NEAR(zahl(*o, "rateBei150"), 1.25, 0.01);
    for (const char* k : {"taktVersatzBei120Ms", "taktVersatzBei150Ms", "taktVersatzNachPauseMs",
                          "taktVersatzNachScratchMs"})
        EXPECT_LE(std::abs(zahl(*o, k)), 20.0) << k;
    EXPECT_FALSE(wahr(*o, "planNachAus"));
    EXPECT_EQ(text(*o, "meldungNachAus"), "Spur 1: Autoslice aus, Spur spielt wie aufgenommen.");
}

// The downbeat onto bar line 3 with and without the slice plan, its undo,
// the beats-per-round choice, "Eins an die Nadel" and the same while a
// second track plays.
TEST(Szenario, Eins) {
    VORAUSSETZUNG();
    Lauf l;
    // The model keeps the cut loop of autoslice beside it.
    l.erlauben("autoslice-spur1.wav");
    const auto o = l.starten({{"VINDORA_EINSTEST", l.ergebnis().string()}}, 90);
    ASSERT_TRUE(o);
    std::vector<std::string> soll = {"mitPlanNahtlos", "mitPlanSchlossMs", "mitPlanMeldung", "anzeigeStrich0",
                                     "widerrufenText", "nachWiderrufenGleich", "ohnePlanNahtlos",
                                     "ohnePlanSchlossMs", "auswahl", "bpm16", "meldung16", "bpmZurueck",
                                     "nadelErwartet", "nadelLatenzMs", "nadelMeldung", "zweiNahtlos",
                                     "zweiStellungSprungWerte", "zweiMeldung"};
    for (const char* p : {"vorher", "mitPlan", "widerrufen", "ohnePlan", "bei16", "nadel", "zwei"})
        for (const char* k : {"VersatzMs", "StreuungMs", "SchlaegeJeRunde", "EinsNebenAnfangMs", "Rate"})
            soll.push_back(std::string(p) + k);
    ASSERT_EQ(soll.size(), 53u);
    schluesselPruefen(*o, soll);
    EXPECT_TRUE(wahr(*o, "mitPlanNahtlos"));
    EXPECT_GE(zahl(*o, "mitPlanSchlossMs"), 0.0);
    EXPECT_TRUE(wahr(*o, "nachWiderrufenGleich"));
    EXPECT_NE(zahl(*o, "ohnePlanSchlossMs"), -1.0);
    const std::vector<std::string> auswahl = texte(*o, "auswahl");
    EXPECT_NE(std::find(auswahl.begin(), auswahl.end(), "8:120*"), auswahl.end());
    EXPECT_NE(std::find(auswahl.begin(), auswahl.end(), "16:240"), auswahl.end());
    EXPECT_EQ(std::count_if(auswahl.begin(), auswahl.end(), [](const std::string& a) { return a.find('*') != std::string::npos; }), 1);
    EXPECT_DOUBLE_EQ(zahl(*o, "bpm16"), 240.0);
    EXPECT_DOUBLE_EQ(zahl(*o, "bpmZurueck"), 120.0);
    EXPECT_NE(text(*o, "nadelErwartet"), "?");
    EXPECT_NE(text(*o, "nadelErwartet"), "nicht verfügbar");
    EXPECT_GE(zahl(*o, "nadelLatenzMs"), 0.0);
    for (const char* p : {"vorher", "mitPlan", "widerrufen", "ohnePlan", "nadel", "zwei"}) {
        EXPECT_LE(std::abs(zahl(*o, (std::string(p) + "VersatzMs").c_str())), 20.0) << p;
        EXPECT_NEAR(zahl(*o, (std::string(p) + "Rate").c_str()), 1.0, 0.05) << p;
    }
}

// The half second of silence before the drums, marked with a drag in the
// sheet and deleted with the delete key; undone; the sheet closed with
// Return, the key "1" back at turntable 1; the same range deleted directly,
// alone and beside a second playing track.
TEST(Szenario, Stille) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_STILLETEST", l.ergebnis().string()}}, 90);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"laengeVorher", "stricheNachZiehen", "blattIstKey", "textNachZiehen", "laengeNachher",
                           "geloeschtMs", "bpmNachher", "bpmErwartet", "meldung", "taktVersatzMs",
                           "schlaegeJeRunde", "widerrufenText", "laengeWiderrufen", "gleichWiderrufen",
                           "bpmWiderrufen", "blattZuNachReturn", "keyNachBlatt", "responderNachBlatt",
                           "zustandVorTaste1", "taste1NachBlatt", "alleinDirektLaenge", "alleinDirektBpm",
                           "alleinDirektMeldung", "alleinDirektWiderrufenLaenge", "alleinDirektWiderrufenGleich",
                           "zweiSpurenLaenge", "zweiSpurenBpm", "zweiSpurenMeldung", "zweiSpurenTaktS1Ms",
                           "zweiSpurenTaktS2Ms"});
    EXPECT_DOUBLE_EQ(zahl(*o, "laengeVorher"), 4.5);
    EXPECT_EQ(text(*o, "stricheNachZiehen"), "Automatik");
    EXPECT_TRUE(wahr(*o, "blattIstKey"));
    // The marked range is the silence before 0.47 s, give or take a pixel;
    // the model keeps whole beats, so the loop ends up 4 s, 8 beats long.
    EXPECT_NE(text(*o, "textNachZiehen").find("Markiert: 470 ms"), std::string::npos);
    EXPECT_GE(zahl(*o, "geloeschtMs"), 455.0);
    EXPECT_LE(zahl(*o, "geloeschtMs"), 500.0);
    EXPECT_EQ(text(*o, "meldung").rfind("Spur 1: 470 ms gelöscht", 0), 0u) << text(*o, "meldung");
    EXPECT_DOUBLE_EQ(zahl(*o, "laengeWiderrufen"), 4.5);
    EXPECT_TRUE(wahr(*o, "gleichWiderrufen"));
    EXPECT_FALSE(text(*o, "widerrufenText").empty());
    EXPECT_TRUE(wahr(*o, "blattZuNachReturn"));
    EXPECT_EQ(text(*o, "keyNachBlatt"), "haupt");
    EXPECT_EQ(text(*o, "zustandVorTaste1"), "wiedergabe");
    EXPECT_EQ(text(*o, "taste1NachBlatt"), "pause");
    EXPECT_EQ(text(*o, "alleinDirektMeldung").rfind("Spur 1: 470 ms gelöscht", 0), 0u);
    EXPECT_LE(zahl(*o, "alleinDirektLaenge"), 4.5 - 22560.0 / 48000.0);
    EXPECT_LE(std::abs(zahl(*o, "zweiSpurenTaktS1Ms")), 20.0);
    EXPECT_LE(std::abs(zahl(*o, "zweiSpurenTaktS2Ms")), 20.0);
    EXPECT_DOUBLE_EQ(zahl(*o, "alleinDirektWiderrufenLaenge"), 4.5);
    EXPECT_TRUE(wahr(*o, "alleinDirektWiderrufenGleich"));
    EXPECT_LE(std::abs(zahl(*o, "taktVersatzMs")), 20.0);
}

namespace {

// A clip made for the picture scenarios: 2 s at 25 pictures a second, a
// colour ramp with a moving bar (so an effect has something to change and
// the pictures differ), 1 s of sound looped twice over by its length.
fs::path clip(const fs::path& ordner) {
    testvideo::Beschreibung b;
    b.breite = 160;
    b.hoehe = 90;
    b.fps = 25;
    b.bilder = 50;
    b.tonrate = 48000;
    b.tonSekunden = 2.0;
    b.malen = [](int i, QImage& q) {
        for (int y = 0; y < q.height(); ++y)
            for (int x = 0; x < q.width(); ++x)
                q.setPixel(x, y, qRgb(x * 255 / q.width(), y * 255 / q.height(), (x / 8 + i) % 20 < 3 ? 255 : 40));
    };
    fs::create_directories(ordner);
    const fs::path datei = ordner / "clip.avi";
    testvideo::schreiben(datei, b);
    return datei;
}

}  // namespace

// The video on turntable 5: its facts, the drive through its grips, the
// effect menu, one VHS effect rendered on llvmpipe and the set round trip.
TEST(Szenario, Video) {
    VORAUSSETZUNG();
    Lauf l;
    const fs::path datei = clip(l.heim() / "tmp");
    const auto o = l.starten({{"VINDORA_VIDEOTEST", l.ergebnis().string()}, {"VINDORA_VIDEO", datei.string()}}, 120);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"fussabdruckVorherMB", "meldung", "bilder", "bildgroesse", "sekunden", "zustand", "bpm",
                           "schlaege", "fussabdruckMitVideoMB", "filmstreifen", "zonen", "gemeinsamAbstand",
                           "aussenBildBewegt", "aussenTonBewegt", "aussenHandBild", "versatzNachEinrasten",
                           "versatzInSchlaegen", "nachEinrastenAbstandZumRaster", "etikettVersatzAenderung",
                           "innenBildSoll", "innenBildIst", "innenTonIst", "innenNachEinrastenRaster",
                           "rastetNochEin", "effekte", "kategorien", "weggelassenSichtbar", "markenImMenue",
                           "effektName", "effektBild", "setJPGs", "setGeladenBilder", "setGeladenZustand",
                           "fussabdruckEndeMB", "fertig"});
    for (const char* k : {"fussabdruckVorherMB", "fussabdruckMitVideoMB", "fussabdruckEndeMB"})
        EXPECT_GT(zahl(*o, k), 10.0) << k;
    const double bilder = zahl(*o, "bilder");
    EXPECT_GE(bilder, 40.0);
    EXPECT_EQ(text(*o, "bildgroesse"), "160x90");
    // The loader cuts the 2 s clip to whole beats and takes its tempo
    // from them: the loop holds a whole number of beats.
    const double sekunden = zahl(*o, "sekunden");
    EXPECT_GT(sekunden, 1.0);
    EXPECT_LE(sekunden, 2.05);
    EXPECT_EQ(text(*o, "zustand"), "wiedergabe");
    const double schlaege = zahl(*o, "schlaege");
    EXPECT_GE(schlaege, 1.0);
    EXPECT_NEAR(zahl(*o, "bpm") * sekunden / 60.0, schlaege, 0.01);
    EXPECT_EQ(text(*o, "filmstreifen"), "800x800");
    EXPECT_EQ(texte(*o, "zonen"), (std::vector<std::string>{"beide", "ton", "video", "video", "ton"}));
    // Free play keeps picture and sound together; the held picture stays
    // while the sound runs a quarter loop on; the hand moves it 30 x 0.005.
    EXPECT_LT(zahl(*o, "gemeinsamAbstand"), 0.05);
    EXPECT_LT(zahl(*o, "aussenBildBewegt"), 0.02);
    EXPECT_NEAR(zahl(*o, "aussenTonBewegt"), 0.5 / sekunden, 0.1);
    EXPECT_NEAR(zahl(*o, "aussenHandBild"), 0.15, 0.03);
    // Released, the offset lands on a beat.
    EXPECT_LT(zahl(*o, "nachEinrastenAbstandZumRaster"), 0.01);
    EXPECT_NEAR(zahl(*o, "versatzInSchlaegen"), schlaege * zahl(*o, "versatzNachEinrasten"), 1e-9);
    // Both held: the label turns with the sound, the offset stays.
    EXPECT_LT(zahl(*o, "etikettVersatzAenderung"), 0.01);
    // Sound held and scratched back: the picture runs on at its rate.
    // (0.4 s or more: a busy machine or a sanitizer stretches the 24 steps,
    // also past half a loop, so the picture's move counts on the circle.)
    EXPECT_GE(zahl(*o, "innenBildSoll"), 0.35 / sekunden);
    EXPECT_LT(std::abs(std::remainder(zahl(*o, "innenBildIst") - zahl(*o, "innenBildSoll"), 1.0)), 0.05)
        << zahl(*o, "innenBildIst") << " gegen " << zahl(*o, "innenBildSoll");
    EXPECT_LT(zahl(*o, "innenTonIst"), 0.0);
    const QJsonValue raster = o->value(QLatin1String("innenNachEinrastenRaster"));
    EXPECT_TRUE(raster.isDouble());
    EXPECT_LT(raster.toDouble(), 0.01);
    EXPECT_FALSE(wahr(*o, "rastetNochEin"));
    // The menu: its groups add up, nothing hidden or foreign shows.
    const double effekte = zahl(*o, "effekte");
    EXPECT_GT(effekte, 50.0);
    int64_t summe = 0;
    for (const std::string& k : texte(*o, "kategorien")) {
        const size_t a = k.rfind(" ("), e = k.rfind(')');
        ASSERT_TRUE(a != std::string::npos && e == k.size() - 1) << k;
        summe += std::stoll(k.substr(a + 2, e - a - 2));
    }
    EXPECT_EQ(summe, static_cast<int64_t>(effekte));
    EXPECT_TRUE(texte(*o, "weggelassenSichtbar").empty());
    EXPECT_TRUE(texte(*o, "markenImMenue").empty());
    EXPECT_NE(text(*o, "effektName").find("VHS"), std::string::npos);
    const std::string bild = text(*o, "effektBild");
    ASSERT_EQ(bild.rfind("160x90, Unterschied ", 0), 0u) << bild;
    EXPECT_GT(std::stod(bild.substr(20)), 1.0);
    // The set holds every picture as JPEG and gives them back.
    EXPECT_EQ(zahl(*o, "setJPGs"), bilder);
    EXPECT_EQ(zahl(*o, "setGeladenBilder"), bilder);
    EXPECT_FALSE(text(*o, "setGeladenZustand").empty());
    EXPECT_TRUE(wahr(*o, "fertig"));
}

// The camera on turntable 5 (the program's synthetic camera: CI has no
// capture device): preview, a loop of about three seconds recorded with two
// clicks, the camera off again.
TEST(Szenario, Kamera) {
    VORAUSSETZUNG();
    Lauf l;
    const auto o = l.starten({{"VINDORA_KAMERATEST", l.ergebnis().string()},
                              {"VINDORA_TESTKAMERA", "1"},
                              {"VINDORA_MIKRO", "1"}},
                             90);
    ASSERT_TRUE(o);
    schluesselPruefen(*o, {"mikrofon", "kameraAn", "kameraMeldung", "vorschauBild", "aufnahmeNachMs", "zustand",
                           "schleifeSekunden", "bilder", "bildgroesse", "quelle", "bilderJeSekunde", "meldung",
                           "kameraAus", "fertig"});
    EXPECT_EQ(text(*o, "mikrofon"), "erlaubt");
    EXPECT_TRUE(wahr(*o, "kameraAn"));
    text(*o, "kameraMeldung");
    // 640 x 480 from the camera, brought to the working width of 384.
    EXPECT_EQ(text(*o, "vorschauBild"), "384x288");
    EXPECT_GE(zahl(*o, "aufnahmeNachMs"), 0.0);
    EXPECT_LT(zahl(*o, "aufnahmeNachMs"), 3000.0);
    EXPECT_EQ(text(*o, "zustand"), "wiedergabe");
    const double sekunden = zahl(*o, "schleifeSekunden");
    // About 3 s recorded; the model trims the loop to whole beats.
    EXPECT_GT(sekunden, 1.0);
    EXPECT_LT(sekunden, 5.0);
    const double bilder = zahl(*o, "bilder");
    EXPECT_GT(bilder, 0.0);
    EXPECT_EQ(text(*o, "quelle"), "Kamera");
    EXPECT_NEAR(zahl(*o, "bilderJeSekunde"), bilder / sekunden, 1e-9);
    EXPECT_FALSE(text(*o, "bildgroesse").empty());
    EXPECT_NE(text(*o, "bildgroesse"), "nil");
    text(*o, "meldung");
    EXPECT_TRUE(wahr(*o, "kameraAus"));
    EXPECT_TRUE(wahr(*o, "fertig"));
}

// The video show over the clip: seven captions with their wall-clock
// times, the scenes as long as the script makes them.
TEST(Szenario, VideoShow) {
    VORAUSSETZUNG();
    Lauf l;
    l.erlauben("marken.txt");
    const fs::path marken = l.heim() / "marken.txt";
    const fs::path datei = clip(l.heim() / "tmp");
    auto ende = [&] {
        const std::string t = lies(marken);
        return t.size() >= 6 && t.compare(t.size() - 6, 6, "\tENDE\n") == 0;
    };
    ASSERT_TRUE(l.laufen({{"VINDORA_VIDEOSHOW", marken.string()}, {"VINDORA_VIDEO", datei.string()}}, 120, ende));
    const std::string t = lies(marken);
    std::cout << t;
    ASSERT_TRUE(ende()) << t;
    std::vector<double> zeiten;
    std::vector<std::string> texte;
    std::istringstream zeilen(t);
    for (std::string z; std::getline(zeilen, z);) {
        const size_t tab = z.find('\t');
        ASSERT_NE(tab, std::string::npos) << z;
        EXPECT_NE(z.substr(0, tab).find('.'), std::string::npos) << z;
        zeiten.push_back(std::stod(z.substr(0, tab)));
        texte.push_back(z.substr(tab + 1));
    }
    ASSERT_EQ(texte.size(), 7u);
    const std::vector<std::string> soll = {"Vindora · video deck", "Outer ring: scratch only the picture",
                                           "Inner ring: scratch only the sound", "Centre: picture and sound together",
                                           "97 picture effects"};
    EXPECT_EQ(std::vector<std::string>(texte.begin(), texte.begin() + 5), soll);
    EXPECT_FALSE(texte[5].empty());
    EXPECT_EQ(texte[6], "ENDE");
    // Written while it happened, not long ago or in the future.
    const double jetzt = static_cast<double>(std::time(nullptr));
    EXPECT_LT(std::abs(zeiten[6] - jetzt), 60.0);
    // 3 s after the opening; each hand scene 240 steps at 60 Hz and 0.8 s
    // (a busy machine stretches them, never shortens them); the closing
    // caption 3 s before the end.
    EXPECT_NEAR(zeiten[1] - zeiten[0], 3.0, 0.5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_GE(zeiten[i + 1] - zeiten[i], 4.7) << i;
        EXPECT_LT(zeiten[i + 1] - zeiten[i], 12.0) << i;
    }
    EXPECT_NEAR(zeiten[6] - zeiten[5], 3.0, 0.5);
    // The effect pass: the four of the five names the menu holds, 1.2 s each.
    EXPECT_GE(zeiten[5] - zeiten[4], 4.7);
}

namespace {

// The scene scenarios: the program on Qt's VNC platform (a headless screen
// another program may look at), the screenshot taker beside it.
constexpr int kSchirmB = 1400, kSchirmH = 900;
const QRect kFenster(40, 40, 1280, 800);

// A free port on the loopback interface, as the system hands one out.
int freierPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

struct Szenen {
    std::map<std::string, QImage> bilder;
    bool fertig = false;
};

// Runs the program with the scene driver `variable` and the taker; the
// pictures of `namen`, each checked for its handshake files.
Szenen szenenLaufen(Lauf& l, const std::string& variable, const std::vector<std::string>& namen,
                    std::map<std::string, std::string> mehr, const std::string& schluss) {
    Szenen s;
    const char* nehmer = std::getenv("VINDORA_BILDNEHMER");
    EXPECT_TRUE(nehmer) << "kein Bildnehmer";
    if (!nehmer) return s;
    l.erlauben("szenen");
    const fs::path ordner = l.heim() / "szenen";
    fs::create_directories(ordner);
    const int port = freierPort();
    EXPECT_GT(port, 0);
    QProcess taker;
    taker.setProcessChannelMode(QProcess::ForwardedChannels);
    taker.start(QString::fromUtf8(nehmer), {QString::fromStdString(ordner.string()), QString::number(port), "150"});
    EXPECT_TRUE(taker.waitForStarted(10000));
    mehr[variable] = ordner.string();
    mehr["QT_QPA_PLATFORM"] = "vnc:size=" + std::to_string(kSchirmB) + "x" + std::to_string(kSchirmH) +
                              ":port=" + std::to_string(port);
    mehr["VINDORA_FENSTER"] = std::to_string(kFenster.width()) + "x" + std::to_string(kFenster.height());
    l.laufen(mehr, 150, [&] { return fs::exists(ordner / schluss); });
    s.fertig = fs::exists(ordner / schluss);
    taker.waitForFinished(5000);
    if (taker.state() != QProcess::NotRunning) {
        taker.kill();
        taker.waitForFinished(5000);
    }
    for (const std::string& n : namen) {
        EXPECT_TRUE(fs::exists(ordner / (n + ".bereit"))) << n;
        EXPECT_TRUE(fs::exists(ordner / (n + ".fertig"))) << n;
        QImage b(QString::fromStdString((ordner / (n + ".png")).string()));
        EXPECT_EQ(b.size(), QSize(kSchirmB, kSchirmH)) << n;
        s.bilder[n] = b.convertToFormat(QImage::Format_RGB32);
        // On request, the pictures are kept for a person to look at.
        if (const char* behalten = std::getenv("VINDORA_SZENEN_BEHALTEN"); behalten && *behalten && !b.isNull())
            b.save(QString::fromStdString((fs::path(behalten) / (n + ".png")).string()));
    }
    return s;
}

// A grid of 32 x 20 points inside the main window.
std::vector<QPoint> raster() {
    std::vector<QPoint> p;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 32; ++i)
            p.emplace_back(kFenster.x() + (2 * i + 1) * kFenster.width() / 64,
                           kFenster.y() + (2 * j + 1) * kFenster.height() / 40);
    return p;
}

// How many grid points differ between two pictures.
int verschieden(const QImage& a, const QImage& b) {
    int n = 0;
    if (a.isNull() || b.isNull()) return 0;
    for (const QPoint& p : raster()) n += a.pixel(p) != b.pixel(p);
    return n;
}

// How many colours the grid points show: a drawn window, not a plain area.
size_t farben(const QImage& a) {
    std::set<QRgb> f;
    if (a.isNull()) return 0;
    for (const QPoint& p : raster()) f.insert(a.pixel(p));
    return f.size();
}

}  // namespace

// The eight store pictures over the demo loops: four playing tracks with
// their effects, the spectrum rings, the live scene, the crate, the bar-line
// sheet, a session recording, two introduction pages.
TEST(Szenario, Storefotos) {
    VORAUSSETZUNG();
    Lauf l;
    const std::vector<std::string> namen = {"1-spielen", "2-spektrum", "3-live",       "4-kiste",
                                            "5-taktstriche", "6-session", "7-einfuehrung", "8-scratchen"};
    const Szenen s = szenenLaufen(l, "VINDORA_STOREFOTOS", namen, {{"VINDORA_DEMO", "1"}}, "ende");
    ASSERT_TRUE(s.fertig);
    const QImage& spielen = s.bilder.at("1-spielen");
    ASSERT_FALSE(spielen.isNull());
    // The window is drawn: many colours inside; outside it the empty screen
    // stays the same in every scene.
    for (const auto& [n, b] : s.bilder) {
        EXPECT_GE(farben(b), 20u) << n;
        for (const QPoint p : {QPoint(10, 10), QPoint(kSchirmB - 10, kSchirmH - 10), QPoint(kSchirmB - 30, 20)})
            EXPECT_EQ(b.pixel(p), spielen.pixel(p)) << n;
    }
    // Each scene changes what the window shows.
    for (size_t i = 1; i < namen.size(); ++i)
        EXPECT_GE(verschieden(s.bilder.at(namen[i - 1]), s.bilder.at(namen[i])), 10) << namen[i];
}

// The manual scenes over the demo loops: main window, crate, bar lines.
TEST(Szenario, Handbuch) {
    VORAUSSETZUNG();
    Lauf l;
    const std::vector<std::string> namen = {"haupt", "kiste", "taktstriche"};
    const Szenen s = szenenLaufen(l, "VINDORA_HANDBUCH", namen, {{"VINDORA_DEMO", "1"}}, "ende");
    ASSERT_TRUE(s.fertig);
    for (const auto& [n, b] : s.bilder) EXPECT_GE(farben(b), 20u) << n;
    EXPECT_GE(verschieden(s.bilder.at("haupt"), s.bilder.at("kiste")), 10);
    EXPECT_GE(verschieden(s.bilder.at("kiste"), s.bilder.at("taktstriche")), 10);
}

// Every introduction page as a scene, then its keys: "1" does not reach
// the turntable, Return turns the page, Escape closes the card.
TEST(Szenario, Einfuehrung) {
    VORAUSSETZUNG();
    Lauf l;
    std::vector<std::string> namen;
    for (int n = 1; n <= 8; ++n) namen.push_back("seite" + std::to_string(n));
    const Szenen s = szenenLaufen(l, "VINDORA_EINFUEHRUNGSTEST", namen,
                                  {{"VINDORA_DEMO", "1"}, {"VINDORA_EINFUEHRUNG", "1"}}, "ergebnis.json");
    ASSERT_TRUE(s.fertig);
    for (size_t i = 1; i < namen.size(); ++i)
        EXPECT_GE(verschieden(s.bilder.at(namen[i - 1]), s.bilder.at(namen[i])), 3) << namen[i];
    const std::string t = lies(l.heim() / "szenen" / "ergebnis.json");
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(t)).object();
    std::cout << t << "\n";
    schluesselPruefen(o, {"offenBeimStart", "taste1SchaltetNicht", "returnBlaettert", "escSchliesst"});
    EXPECT_TRUE(wahr(o, "offenBeimStart"));
    EXPECT_TRUE(wahr(o, "taste1SchaltetNicht"));
    EXPECT_TRUE(wahr(o, "returnBlaettert"));
    EXPECT_TRUE(wahr(o, "escSchliesst"));
    EXPECT_FALSE(fs::exists(l.heim() / "szenen" / "ende"));
}
