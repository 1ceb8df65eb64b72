// The engine host on real PortAudio streams: with no sound device at all,
// and against a JACK server with the dummy driver. ctest runs each case in a
// process of its own with the environment it needs (see tests/CMakeLists.txt);
// the JACK server of `Jack.*` is started by the test fixture, the one that
// goes away in `JackWeg.*` by the test itself.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Audiogeraete.h"
#include "MaschinenHilfen.h"
#include "PortAudioTreiber.h"
#include "Tonmaschine.h"

namespace {

using namespace std::chrono_literals;

const std::string kJackSystem = "JACK Audio Connection Kit:system";

// ALSA knows one device name that names no card, so it offers no device even
// on a machine with sound cards; what PortAudio then finds is JACK's alone.
// (With no name at all PortAudio's ALSA enumeration trips over its own assertion.)
// The configuration file is made by the build, in the build tree.
void ohneAlsa() { ::setenv("ALSA_CONFIG_PATH", VINDORA_ALSA_KEINS, 1); }

// The host on the real driver, with its own settings, environment, log, clock
// and a main-thread queue the test runs by hand.
struct Echt {
    explicit Echt(double rate = 48000.0) {
        einstellungen.latenz = 0.0;
        Tonmaschine::Umfeld u;
        u.protokoll = [this](std::string_view t) {
            std::lock_guard l(sperre);
            protokoll.emplace_back(t);
        };
        u.umgebung = [this](std::string_view n) -> std::optional<std::string> {
            const auto it = umgebung.find(std::string(n));
            if (it == umgebung.end()) return std::nullopt;
            return it->second;
        };
        u.uhr = [this] { return jetzt; };
        u.hauptfaden = [this](std::function<void()> f) {
            std::lock_guard l(sperre);
            auftraege.push_back(std::move(f));
        };
        m = std::make_unique<Tonmaschine>(behaelter, Kernkonfiguration{rate, 5, 20.0, 64}, treiber, einstellungen,
                                          std::move(u));
    }

    // Runs the queued main-thread jobs; true when there were any.
    bool hauptfaden() {
        std::deque<std::function<void()>> jetztDran;
        {
            std::lock_guard l(sperre);
            jetztDran.swap(auftraege);
        }
        for (auto& f : jetztDran) f();
        return !jetztDran.empty();
    }

    bool protokolliert(const std::string& zeile) {
        std::lock_guard l(sperre);
        for (const auto& z : protokoll)
            if (z == zeile) return true;
        return false;
    }

    std::string protokollText() {
        std::lock_guard l(sperre);
        std::string t;
        for (const auto& z : protokoll) t += z + "\n";
        return t;
    }

    // Waits (running the main-thread jobs) until `bedingung` holds, at most `frist`.
    bool warten(const std::function<bool()>& bedingung, std::chrono::milliseconds frist = 10s) {
        const auto ende = std::chrono::steady_clock::now() + frist;
        while (!bedingung()) {
            if (std::chrono::steady_clock::now() > ende) return false;
            hauptfaden();
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::mutex sperre;
    std::vector<std::string> protokoll;
    std::deque<std::function<void()>> auftraege;
    std::map<std::string, std::string> umgebung;
    std::chrono::steady_clock::time_point jetzt{std::chrono::seconds(1000)};
    Behaelter behaelter;
    maschine::Einstellungen einstellungen;
    PortAudioTreiber treiber;
    std::unique_ptr<Tonmaschine> m;
};

// A client of the test's own on the JACK server, for wiring ports.
struct JackKlient {
    JackKlient() {
        // Failed attempts while a server starts would each print a few lines.
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        c = jack_client_open("vindora-pruefer", JackNoStartServer, nullptr);
    }
    ~JackKlient() {
        if (c) jack_client_close(c);
    }
    // Wires the first output port of client `name` to its input port number
    // `kanal` (PortAudio numbers the ports of every stream it opens anew).
    bool zurueckfuehren(const std::string& name, int kanal = 0) const {
        const char** aus = jack_get_ports(c, (name + ":out_").c_str(), nullptr, JackPortIsOutput);
        const char** ein = jack_get_ports(c, (name + ":in_").c_str(), nullptr, JackPortIsInput);
        bool gut = aus != nullptr && ein != nullptr;
        for (int k = 0; gut && k <= kanal; ++k) gut = ein[k] != nullptr;
        gut = gut && jack_connect(c, aus[0], ein[kanal]) == 0;
        jack_free(aus);
        jack_free(ein);
        return gut;
    }
    jack_client_t* c = nullptr;
};

float spitze(std::span<const float> w) {
    float s = 0.0f;
    for (const float x : w) s = std::max(s, std::fabs(x));
    return s;
}

// --- No device at all

TEST(OhneGeraet, HostEndetImFehlerzustandUndLaeuftWeiter) {
    ohneAlsa();
    ::setenv("JACK_DEFAULT_SERVER", ("vindora-keiner-" + std::to_string(::getpid())).c_str(), 1);
    if (!Audiogeraete::alle().empty()) GTEST_SKIP() << "PortAudio findet trotzdem Geräte";

    Echt e;
    e.m->starten();
    EXPECT_EQ(e.m->mikrofonStatus(), Tonmaschine::Mikrofonstatus::fehler("Kein Ausgabegerät gefunden"));
    EXPECT_FALSE(e.m->laeuft());
    EXPECT_EQ(e.m->ausgangName(), "—");
    EXPECT_EQ(e.m->eingangName(), "—");

    // What the audio watchdog does every second: restart, which fails and says so.
    e.m->neustarten();
    EXPECT_TRUE(e.protokolliert("Neustart fehlgeschlagen: Kein Ausgabegerät gefunden")) << e.protokollText();
    const auto g = e.m->gesundheit();
    EXPECT_FALSE(g.laeuft);
    EXPECT_EQ(g.aufrufe, 0);

    // The program goes on: host operations work without streams.
    e.m->laden(1, maschine::rauschen(4800), false);
    EXPECT_EQ(e.m->momentaufnahme().spuren[1].laenge, 4800);
}

// --- A running JACK server (started by the test fixture)

std::string fixtureServer() {
    const char* ordner = std::getenv("VINDORA_JACK_ORDNER");
    if (ordner == nullptr) return {};
    std::ifstream f(std::filesystem::path(ordner) / "name");
    std::string name;
    std::getline(f, name);
    return name;
}

class Jack : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string server = fixtureServer();
        if (server.empty()) GTEST_SKIP() << "kein JACK-Server der Testumgebung (VINDORA_JACK_ORDNER)";
        ohneAlsa();
        ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    }
};

// Plays and records through real streams: the output is wired back into the
// second input channel, the one chosen; the metronome plays, and a recording
// of the input holds its clicks.
TEST_F(Jack, SpieltUndNimmtUeberEchteStroemeAuf) {
    Echt e;
    e.umgebung["VINDORA_AUSGANG"] = kJackSystem;
    e.umgebung["VINDORA_EINGANG"] = kJackSystem;
    e.umgebung["VINDORA_KANAELE"] = "2";
    e.m->starten();
    ASSERT_EQ(e.m->mikrofonStatus().art, Tonmaschine::Mikrofonstatus::Art::erlaubt)
        << e.m->mikrofonStatus().text;
    EXPECT_TRUE(e.m->laeuft());
    EXPECT_TRUE(e.protokolliert(
        "Start: Ausgabe 48000 Hz, intern 48000 Hz, Eingang an, Ausgang „system“, Eingang „system“, Puffer 128"))
        << e.protokollText();
    EXPECT_TRUE(e.protokolliert("Eingang: 2 Kanäle, aufgenommen 2")) << e.protokollText();
    EXPECT_GT(e.m->latenzAutomatisch(), 0);
    EXPECT_FALSE(e.treiber.wandelt());

    // The engine clock runs with the server.
    const int64_t anfang = e.m->zaehler();
    ASSERT_TRUE(e.warten([&] { return e.m->zaehler() > anfang + 4800; })) << "Renderaufruf läuft nicht";

    const std::string name = e.treiber.jackName();
    ASSERT_FALSE(name.empty());
    JackKlient k;
    ASSERT_NE(k.c, nullptr);
    ASSERT_TRUE(k.zurueckfuehren(name, 1));

    e.m->quantisierenSetzen(false);
    e.m->tempoSetzen(240.0, 0);
    e.m->metronomAn(true);
    ASSERT_TRUE(e.warten([&] { return e.m->momentaufnahme().eingang > 0.001f; })) << "kein Eingang";

    EXPECT_EQ(e.m->klick(0), Spurzustand::aufnahme);
    const int64_t start = e.m->zaehler();
    ASSERT_TRUE(e.warten([&] { return e.m->zaehler() > start + 24000; }));
    e.m->klick(0);
    ASSERT_TRUE(e.warten([&] { return e.m->momentaufnahme().spuren[0].zustand == Spurzustand::wiedergabe; }));
    const auto aufnahme = e.m->abtastwerte(0).werte;
    EXPECT_GT(static_cast<int64_t>(aufnahme.size()), 12000);
    EXPECT_GT(spitze(aufnahme), 0.05f) << "die Aufnahme enthält das Metronom nicht";

    // A rebuild keeps the loop and runs again.
    e.m->neustarten();
    EXPECT_TRUE(e.protokolliert("Neustart ok, laeuft: true")) << e.protokollText();
    const int64_t danach = e.m->zaehler();
    EXPECT_TRUE(e.warten([&] { return e.m->zaehler() > danach + 4800; }));
    EXPECT_EQ(e.m->momentaufnahme().spuren[0].laenge, static_cast<int64_t>(aufnahme.size()));
}

// A core that holds loops at 44.1 kHz while the server runs at 48 kHz: JACK
// refuses the core's rate, so the driver converts; what the core plays
// arrives at the input. The buffer size asked for is the one PortAudio hands over.
TEST_F(Jack, FremdeKernrateWirdGewandelt) {
    Echt e(44100.0);
    e.umgebung["VINDORA_PUFFER"] = "256";
    e.m->laden(1, maschine::konstant(44100, 0.5f), false);
    e.m->starten();
    ASSERT_TRUE(e.m->laeuft()) << e.m->mikrofonStatus().text;
    EXPECT_TRUE(e.treiber.wandelt());
    EXPECT_EQ(e.m->abtastrate(), 44100.0);
    EXPECT_TRUE(e.protokolliert("Start: Ausgabe 48000 Hz, intern 44100 Hz, Eingang an, Ausgang „system“, "
                                "Eingang „system“, Puffer 256"))
        << e.protokollText();

    JackKlient k;
    ASSERT_NE(k.c, nullptr);
    const std::string name = e.treiber.jackName();
    ASSERT_TRUE(k.zurueckfuehren(name));
    // The track's constant 0.5 at the default volume comes back through the loop.
    EXPECT_TRUE(e.warten([&] { return e.m->momentaufnahme().eingang > 0.1f; })) << "kein Eingang";
    EXPECT_GT(e.m->momentaufnahme().spuren[1].pegel, 0.1f);
}

// --- A JACK server that goes away under the running engine

// Starts jackd with the dummy driver under a private name; stops it on request.
class EigenerServer {
public:
    EigenerServer() : name_("vindora-weg-" + std::to_string(::getpid())) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server along
            const int leer = ::open("/dev/null", O_RDWR);
            ::dup2(leer, 0);
            ::dup2(leer, 1);
            ::dup2(leer, 2);
            ::execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", "48000", "-p",
                     "128", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
        for (int i = 0; i < 200 && !bereit_; ++i) {
            JackKlient k;
            bereit_ = k.c != nullptr;
            if (!bereit_) std::this_thread::sleep_for(50ms);
        }
    }
    // The engine's client is gone by now (it was made after the server):
    // what server and clients left in shared memory under the server's
    // name goes too.
    ~EigenerServer() {
        stoppen();
        const std::string teil = "_" + name_ + "_";
        std::vector<std::filesystem::path> reste;
        std::error_code f;
        for (std::filesystem::directory_iterator i("/dev/shm", f), ende; !f && i != ende; i.increment(f)) {
            const std::string n = i->path().filename().string();
            if (n.rfind("jack", 0) == 0 && n.find(teil) != std::string::npos) reste.push_back(i->path());
        }
        for (const auto& p : reste) std::filesystem::remove(p, f);
    }
    bool bereit() const { return bereit_; }
    void stoppen() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
    bool bereit_ = false;
};

TEST(JackWeg, ServerVerschwindetUnterLaufenderEngine) {
    ohneAlsa();
    EigenerServer server;
    ASSERT_TRUE(server.bereit()) << "jackd startet nicht";
    Echt e;
    e.m->starten();
    ASSERT_TRUE(e.m->laeuft());

    server.stoppen();
    // The watch notices the stream has ended and reports it; the host, long
    // after its build, rebuilds - which fails without a server, without hanging.
    e.jetzt += std::chrono::seconds(10);
    const auto fehlgeschlagen = [&] {
        std::lock_guard l(e.sperre);
        for (const auto& z : e.protokoll)
            if (z.starts_with("Neustart fehlgeschlagen: Ausgabegerät „system“: ")) return true;
        return false;
    };
    ASSERT_TRUE(e.warten(fehlgeschlagen)) << e.protokollText();
    EXPECT_TRUE(e.protokolliert("Audio-Konfiguration geändert (Gerät/Abtastrate), Engine wird neu gestartet"));
    EXPECT_FALSE(e.m->laeuft());
    EXPECT_FALSE(e.m->gesundheit().laeuft);
}

}  // namespace
