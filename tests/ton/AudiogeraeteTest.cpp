/*
 * A fake device source with a fixed list drives the listing, the lookup by UID and the watch that
 * reports changes, so the results do not depend on the machine. The source is passed into each
 * call, and a test changes its list or fingerprint between checks to provoke a report. Where the
 * watch runs its own thread, such changes must be made under the source's lock. The last test
 * alone goes to the system's real devices and therefore checks only what holds for any list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Audiogeraete.h"

namespace {

class FalscheQuelle : public Geraetequelle {
public:
    // No value means the list could not be read, which is different from an empty list.
    std::optional<std::vector<Eintrag>> liste;
    std::string fingerabdruck;
    std::atomic<int> aufrufe{0};
    // Guards liste and fingerabdruck, which a watch thread may read while the test changes them.
    std::mutex sperre;

    std::optional<std::vector<Eintrag>> eintraege() override {
        ++aufrufe;
        std::lock_guard<std::mutex> l(sperre);
        return liste;
    }
    std::optional<uint32_t> standardAusgang() override { return 0; }
    std::optional<uint32_t> standardEingang() override { return std::nullopt; }
    std::optional<int64_t> puffer(uint32_t id) override { return id == 2 ? std::optional<int64_t>(256) : std::nullopt; }
    std::string kennung() override {
        std::lock_guard<std::mutex> l(sperre);
        return fingerabdruck;
    }
};

// The entries are chosen for their edges: "stumm" and "kaputt" have no usable channels, "alpha"
// and "Alpha" differ only in case, and "Äpfel" tests sorting beyond ASCII.
std::vector<Geraetequelle::Eintrag> systemliste() {
    return {
        {0, "ALSA", "Zeta Out", 0, 2},
        {1, "ALSA", "stumm", 0, 0},
        {2, "JACK", "alpha", 2, 2},
        {3, "ALSA", "Alpha", 1, 0},
        {4, "ALSA", "Äpfel", 1, 1},
        {5, "ALSA", "beta", 8, 0},
        {6, "ALSA", "kaputt", -1, 0},
    };
}

TEST(Audiogeraete, ListeNurMitKanaelenStabilNachNamen) {
    FalscheQuelle q;
    q.liste = systemliste();
    // The UID joins the host interface and the name with a colon, which keeps "JACK:alpha" and
    // "ALSA:Alpha" apart.
    const std::vector<Audiogeraet> erwartet = {
        {2, "JACK:alpha", "alpha", 2, 2},  // equal to "Alpha" but for case: the system's order stays
        {3, "ALSA:Alpha", "Alpha", 1, 0},
        {4, "ALSA:Äpfel", "Äpfel", 1, 1},
        {5, "ALSA:beta", "beta", 8, 0},
        {0, "ALSA:Zeta Out", "Zeta Out", 0, 2},
    };
    EXPECT_EQ(Audiogeraete::alle(q), erwartet);

    q.liste = std::nullopt;  // unreadable
    // An unreadable list comes out as an empty one, so a caller of alle() cannot tell the two
    // apart.
    EXPECT_TRUE(Audiogeraete::alle(q).empty());
}

TEST(Audiogeraete, NamensordnungOhneGrossKlein) {
    struct Fall {
        const char* a;
        const char* b;
        bool vor;
    };
    // Names equal but for case must give false both ways round; a sort needs that to treat them as
    // equal, and a stable one then keeps their order. "ä" sorts between "a" and "b".
    const Fall faelle[] = {
        {"alpha", "Beta", true}, {"Beta", "alpha", false}, {"Alpha", "alpha", false}, {"alpha", "Alpha", false},
        {"a", "ä", true},        {"ä", "b", true},          {"Ab", "abc", true},        {"", "a", true},
    };
    for (const auto& f : faelle) EXPECT_EQ(Audiogeraete::vorNamen(f.a, f.b), f.vor) << f.a << " / " << f.b;
}

TEST(Audiogeraete, SucheNachUid) {
    FalscheQuelle q;
    q.liste = systemliste();
    EXPECT_EQ(Audiogeraete::id("", q), std::nullopt);
    EXPECT_EQ(q.aufrufe.load(), 0);  // an empty UID asks nothing
    EXPECT_EQ(Audiogeraete::id("ALSA:Alpha", q), 3u);
    EXPECT_EQ(Audiogeraete::id("JACK:alpha", q), 2u);
    EXPECT_EQ(Audiogeraete::id("ALSA:alpha", q), std::nullopt);  // case matters
    EXPECT_EQ(Audiogeraete::id("ALSA:stumm", q), std::nullopt);  // no channels, not listed

    EXPECT_EQ(Audiogeraete::text(5, Audiogeraete::Textart::name, q), "beta");
    EXPECT_EQ(Audiogeraete::text(5, Audiogeraete::Textart::uid, q), "ALSA:beta");
    EXPECT_EQ(Audiogeraete::text(99, Audiogeraete::Textart::name, q), std::nullopt);
    EXPECT_EQ(Audiogeraete::puffer(2, q), 256);
    EXPECT_EQ(Audiogeraete::puffer(3, q), std::nullopt);
}

TEST(Audiogeraete, WaechterMeldetJedeAenderungEinmal) {
    FalscheQuelle q;
    q.liste = systemliste();
    int meldungen = 0;
    // The checks are made by hand here, and the plain counter is read right after each call, so a
    // report must arrive before pruefen() returns.
    Geraetewaechter w(q, [&] { ++meldungen; }, nullptr);
    w.pruefen();
    EXPECT_EQ(meldungen, 0);
    q.liste->push_back({7, "ALSA", "USB", 2, 2});
    w.pruefen();
    w.pruefen();
    // Two checks after one change give one report, since the second compares with the list the
    // first one saw.
    EXPECT_EQ(meldungen, 1);
    q.liste->push_back({8, "ALSA", "ohne", 0, 0});  // not listed: no change
    w.pruefen();
    EXPECT_EQ(meldungen, 1);
    q.fingerabdruck = "karte 2";  // hardware changed though the list could not be read anew
    w.pruefen();
    EXPECT_EQ(meldungen, 2);
    q.liste = std::nullopt;
    w.pruefen();
    // Losing the list counts as a change as well.
    EXPECT_EQ(meldungen, 3);
}

TEST(Audiogeraete, WaechterFadenPrueftVonSelbst) {
    FalscheQuelle q;
    q.liste = systemliste();
    std::mutex m;
    std::condition_variable cv;
    bool gemeldet = false;
    // The watch is declared after everything its callback uses, so it is destroyed first and
    // cannot call into variables that are already gone.
    Geraetewaechter w(q, [&] {
        std::lock_guard<std::mutex> l(m);
        gemeldet = true;
        cv.notify_all();
    }, std::chrono::milliseconds(5));
    {
        std::lock_guard<std::mutex> l(q.sperre);
        q.liste->push_back({7, "ALSA", "USB", 2, 2});
    }
    std::unique_lock<std::mutex> l(m);
    // The predicate covers a report that came before the wait began. The 30 seconds are only an
    // upper bound for a busy machine.
    EXPECT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return gemeldet; }));
}

// A source whose reading takes a while and says on stderr when one ends.
class LangsameQuelle : public FalscheQuelle {
public:
    std::optional<std::vector<Eintrag>> eintraege() override {
        // The number is taken before the sleep, so it tells which reading began, not which one
        // ended.
        const int n = ++aufrufe;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::fprintf(stderr, "Lesen %d fertig\n", n);
        return liste;
    }
};

// When the process exits, a watch finishes the check it is in (the first
// reading is the one at the start, the second the thread's own).
TEST(AudiogeraeteDeathTest, BeobachtenEndetErstNachDerLaufendenPruefung) {
    // In this style the child process runs the test program anew instead of continuing from a
    // fork, which matters because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second reading starts about 1 ms after the first and takes 300 ms, so the exit at 100 ms
    // falls in the middle of it. Its message can appear only if the exit waits for the reading to
    // end.
    EXPECT_EXIT(
        {
            static LangsameQuelle q;
            Audiogeraete::beobachten([] {}, q, std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Lesen 2 fertig");
}

// On a machine without any sound device the real enumeration must simply
// give what there is (possibly nothing).
TEST(Audiogeraete, PortAudioOhneGeraeteStuerztNicht) {
    const auto liste = Audiogeraete::alle();
    for (const auto& g : liste) {
        EXPECT_FALSE(g.uid.empty());
        EXPECT_GE(g.eingaenge + g.ausgaenge, 1);
        // Only the presence of an id is checked, not that it equals g.id.
        EXPECT_EQ(Audiogeraete::id(g.uid).has_value(), true);
        (void)Audiogeraete::puffer(g.id);
    }
    (void)Audiogeraete::standardAusgang(systemGeraete());
    (void)Audiogeraete::standardEingang(systemGeraete());
    (void)systemGeraete().kennung();
}

}  // namespace
