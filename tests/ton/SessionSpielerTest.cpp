/*
 * Plays short WAV files through the player into a fake device and checks what was heard and when
 * the end was reported. `spielen` hands the device a fill callback, the test thread pulls blocks
 * through it in place of an audio thread, and the stream's destructor ends the pulling. The end
 * arrives through `fertig`, either from another thread or as a function queued by the test, so
 * most checks wait for it. Device and counters are declared before the player, because its
 * teardown still uses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "Audioschreiber.h"
#include "SessionSpieler.h"
#include "TestHilfen.h"

namespace {

// An output device without hardware: the test thread plays the audio thread
// and pulls blocks while the stream is open.
class FalschesGeraet : public Wiedergabegeraet {
public:
    struct Strom : Wiedergabestrom {
        explicit Strom(FalschesGeraet& g) : geraet(g) {}
        // The wait comes before the lock on purpose. With `sperre` held here, the test thread
        // would block in `ziehe` and never get to release `schliessenHalten`.
        ~Strom() override {
            // A busy audio server can take its time to close a stream.
            while (geraet.schliessenHalten.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Taking the lock that `ziehe` holds lets a running block finish first, so the
            // callback is never cleared while it is being called.
            std::lock_guard<std::mutex> l(geraet.sperre);
            geraet.offen = false;
            geraet.fuellen = nullptr;
        }
        FalschesGeraet& geraet;
    };

    std::unique_ptr<Wiedergabestrom> starten(std::string_view uid, double rate, Fuellen f) override {
        // Refuses before any state is touched, so `offen` stays false and no stream exists.
        if (verweigern) throw SpielerFehler::geraet("besetzt");
        std::lock_guard<std::mutex> l(sperre);
        geraetUID = uid;
        abtastrate = rate;
        fuellen = std::move(f);
        offen = true;
        return std::make_unique<Strom>(*this);
    }

    // One block, or nothing once the stream has been closed.
    bool ziehe(std::vector<float>& aus, size_t n = 512) {
        std::lock_guard<std::mutex> l(sperre);
        if (!offen) return false;
        // The filler lies outside the normal sample range and is not zero, so a place the callback
        // leaves unwritten survives `ohneNullen` and breaks the comparison.
        std::vector<float> block(n, -9.0f);
        fuellen(block);
        aus.insert(aus.end(), block.begin(), block.end());
        return true;
    }

    // Pulls until the stream closes (a generous cap guards a hang).
    std::vector<float> ausspielen() {
        std::vector<float> aus;
        // The yield after every 64 blocks gives the player's own threads a chance to refill and to
        // close the stream.
        for (int i = 0; i < 2'000'000 && ziehe(aus); ++i)
            if (i % 64 == 63) std::this_thread::yield();
        return aus;
    }

    std::mutex sperre;
    bool offen = false;
    bool verweigern = false;
    std::atomic<bool> schliessenHalten{false};
    std::string geraetUID;
    double abtastrate = 0;
    Fuellen fuellen;
};

// Waits (generously) for something another thread does.
template <typename P>
bool warteAuf(P bedingung) {
    // Up to 10,000 sleeps of 1 ms, so at least ten seconds before giving up. The condition runs
    // many times and once more for the result, so it must tolerate repetition.
    for (int i = 0; i < 10000 && !bedingung(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bedingung();
}

// Drops exact zeros. Both sides of a comparison go through it, because the signal may contain
// zeros of its own that can't be told from gaps.
std::vector<float> ohneNullen(const std::vector<float>& w) {
    std::vector<float> r;
    for (float x : w)
        if (x != 0.0f) r.push_back(x);
    return r;
}

TEST(SessionSpieler, SpieltDieDateiGanzUndMeldetDasEnde) {
    testhilfe::Ordner ordner;
    // Longer than the ring, so the feeder must refill while it plays.
    const auto signal = testhilfe::signal24(5 * 44100, 44100);
    // 220,500 samples need at least 431 blocks of 512.
    Audioformate::schreibe(signal, 44100, ordner / "vor.wav", Audioformat::wav);
    FalschesGeraet geraet;
    SessionSpieler spieler(geraet);
    std::atomic<int> fertig{0};
    spieler.fertigSetzen([&] { ++fertig; });
    spieler.spielen(ordner / "vor.wav", "ALSA:USB");
    EXPECT_TRUE(spieler.spielt());
    EXPECT_EQ(geraet.geraetUID, "ALSA:USB");
    EXPECT_EQ(geraet.abtastrate, 44100);
    const auto aus = geraet.ausspielen();
    // Late refills may leave silent gaps; the sound itself comes complete and in order.
    EXPECT_EQ(ohneNullen(aus), ohneNullen(signal));
    EXPECT_TRUE(warteAuf([&] { return fertig.load() > 0; }));
    EXPECT_FALSE(spieler.spielt());
    // Stopping after the natural end must not report it a second time, hence the exact count
    // below.
    spieler.stoppen();
    EXPECT_EQ(fertig.load(), 1);
}

TEST(SessionSpieler, MeldetDasEndeNochWaehrendDasGeraetSchliesst) {
    testhilfe::Ordner ordner;
    Audioformate::schreibe(testhilfe::signal24(4800, 48000), 48000, ordner / "vor.wav", Audioformat::wav);
    FalschesGeraet geraet;
    // Must be released again before the player is destroyed, or the stream's destructor would wait
    // forever. The checks up to that point are EXPECT, not ASSERT, so a failure still reaches the
    // release.
    geraet.schliessenHalten = true;
    SessionSpieler spieler(geraet);
    std::atomic<int> fertig{0};
    spieler.fertigSetzen([&] { ++fertig; });
    spieler.spielen(ordner / "vor.wav", "");
    std::vector<float> aus;
    // The condition also drives playback: each poll pulls one block, and 4800 samples take ten of
    // them.
    EXPECT_TRUE(warteAuf([&] {
        geraet.ziehe(aus);
        return fertig.load() > 0;
    }));
    {
        std::lock_guard<std::mutex> l(geraet.sperre);
        EXPECT_TRUE(geraet.offen);  // still closing
    }
    geraet.schliessenHalten = false;
    EXPECT_TRUE(warteAuf([&] {
        std::lock_guard<std::mutex> l(geraet.sperre);
        return !geraet.offen;
    }));
}

TEST(SessionSpieler, StummSpieltStillUndEndetTrotzdem) {
    testhilfe::Ordner ordner;
    Audioformate::schreibe(testhilfe::signal24(3000, 48000), 48000, ordner / "vor.wav", Audioformat::wav);
    ::setenv("VINDORA_STUMM", "1", 1);
    // The variable is set before the player is built and removed only after `spielen`, so it is in
    // force throughout the start.
    FalschesGeraet geraet;
    SessionSpieler spieler(geraet);
    std::atomic<int> fertig{0};
    spieler.fertigSetzen([&] { ++fertig; });
    spieler.spielen(ordner / "vor.wav", "");
    ::unsetenv("VINDORA_STUMM");
    const auto aus = geraet.ausspielen();
    // Silence takes as long as the sound would: 3000 samples fill at least six blocks, 3072
    // values.
    EXPECT_GE(aus.size(), 3000u);
    EXPECT_TRUE(ohneNullen(aus).empty());
    EXPECT_TRUE(warteAuf([&] { return fertig.load() > 0; }));
    spieler.stoppen();
    EXPECT_EQ(fertig.load(), 1);
}

TEST(SessionSpieler, StoppenRuftFertigNicht) {
    testhilfe::Ordner ordner;
    Audioformate::schreibe(testhilfe::signal24(48000, 48000), 48000, ordner / "vor.wav", Audioformat::wav);
    FalschesGeraet geraet;
    std::vector<std::function<void()>> hauptfaden;  // what a Qt caller would queue
    std::mutex m;
    // The second argument receives the end report instead of having it run directly. Here it only
    // collects, so nothing runs until the test calls it, and a plain int is enough for the
    // counter.
    SessionSpieler spieler(geraet, [&](std::function<void()> f) {
        std::lock_guard<std::mutex> l(m);
        hauptfaden.push_back(std::move(f));
    });
    int fertig = 0;
    spieler.fertigSetzen([&] { ++fertig; });

    // Stopped halfway: no end, and the stream is closed at once.
    spieler.spielen(ordner / "vor.wav", "");
    std::vector<float> aus;
    // 5120 of the 48,000 samples, well before the end.
    for (int i = 0; i < 10; ++i) geraet.ziehe(aus);
    spieler.stoppen();
    EXPECT_FALSE(geraet.offen);
    EXPECT_FALSE(spieler.spielt());

    // Played to the end but stopped before the queued `fertig` ran.
    spieler.spielen(ordner / "vor.wav", "");
    geraet.ausspielen();
    spieler.stoppen();
    // Whatever the finished run had queued is called late and must do nothing, since `stoppen`
    // came in between.
    for (auto& f : hauptfaden) f();
    EXPECT_EQ(fertig, 0);

    // Played to the end and left alone: the queued `fertig` runs once.
    hauptfaden.clear();
    // The queue was emptied first, so the size check below counts this run alone.
    spieler.spielen(ordner / "vor.wav", "");
    geraet.ausspielen();
    warteAuf([&] {
        std::lock_guard<std::mutex> l(m);
        return !hauptfaden.empty();
    });
    // Declared after the player, so the lock is released before the player's destructor runs.
    std::lock_guard<std::mutex> l(m);
    ASSERT_EQ(hauptfaden.size(), 1u);
    hauptfaden[0]();
    EXPECT_EQ(fertig, 1);
}

TEST(SessionSpieler, FehlerBeimOeffnen) {
    testhilfe::Ordner ordner;
    // One file exists but holds no audio, the other is missing. Both must count as file errors and
    // name the file.
    testhilfe::textDatei(ordner / "text.wav", "kein Klang");
    Audioformate::schreibe(testhilfe::signal24(100, 48000), 48000, ordner / "gut.wav", Audioformat::wav);
    FalschesGeraet geraet;
    SessionSpieler spieler(geraet);
    for (const char* name : {"text.wav", "fehlt.wav"}) {
        try {
            spieler.spielen(ordner / name, "");
            ADD_FAILURE() << name;
        } catch (const SpielerFehler& e) {
            EXPECT_EQ(e.art(), SpielerFehler::Art::datei);
            EXPECT_NE(e.beschreibung().find(name), std::string::npos);
        }
    }
    // The file is good now, so the error can come only from the device refusing to start.
    geraet.verweigern = true;
    EXPECT_THROW(spieler.spielen(ordner / "gut.wav", ""), SpielerFehler);
    EXPECT_FALSE(spieler.spielt());
}

TEST(SessionSpieler, AbbauWaehrendDesSpielens) {
    testhilfe::Ordner ordner;
    Audioformate::schreibe(testhilfe::signal24(48000, 48000), 48000, ordner / "vor.wav", Audioformat::wav);
    FalschesGeraet geraet;
    std::atomic<int> fertig{0};
    {
        SessionSpieler spieler(geraet);
        spieler.fertigSetzen([&] { ++fertig; });
        spieler.spielen(ordner / "vor.wav", "");
        std::vector<float> aus;
        // One block has been played when the scope ends, so the destructor alone has to close the
        // stream, and without reporting an end.
        geraet.ziehe(aus);
    }
    EXPECT_FALSE(geraet.offen);
    EXPECT_EQ(fertig.load(), 0);
}

}  // namespace
