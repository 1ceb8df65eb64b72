/*
 * Checks the log from its pure helpers up to the whole path from a call to a line on disk, then
 * the work queue on its own. The formatting, escaping and path tests pass fixed inputs and compare
 * exact strings, while the append tests work on real files in a temporary folder. The process
 * tests write through `schreibe`, which returns before the line is sure to be in the file, so each
 * calls `abwarten` before it looks. They run in a child process and report their result through
 * its exit code.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "TestHilfen.h"
#include "Tonprotokoll.h"
#include "Warteschlange.h"

namespace {

using namespace std::chrono;

// A file that can't be opened yields an empty string rather than an error, so a missing log shows
// up in the callers as a failed comparison.
std::string lies(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Tonprotokoll, ZeitstempelIstUtcMitDreiNachkommastellen) {
    struct Fall {
        int64_t millis;
        const char* erwartet;
    };
    // The millisecond part must be split off by rounding down, also before 1970: -1 ms is second
    // -1 plus 999 ms, hence 23:59:59.999. Truncation toward zero would give second 0 and a
    // negative fraction.
    const Fall faelle[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1769879109123, "2026-01-31T17:05:09.123Z"},
        {1769879109999, "2026-01-31T17:05:09.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& f : faelle) {
        const system_clock::time_point t{milliseconds(f.millis)};
        EXPECT_EQ(Tonprotokoll::zeitstempel(t), f.erwartet) << f.millis;
    }
    // Below a millisecond is cut, not rounded up into the next one.
    const system_clock::time_point fast{microseconds(1769879109999900)};
    EXPECT_EQ(Tonprotokoll::zeitstempel(fast), "2026-01-31T17:05:09.999Z");
}

// `zeile` leaves line breaks inside the text as they are and adds one at the end. Text from
// outside therefore has to be escaped before it gets here.
TEST(Tonprotokoll, ZeileIstZeitLeerzeichenTextZeilenende) {
    const system_clock::time_point t{milliseconds(1769879109123)};
    EXPECT_EQ(Tonprotokoll::zeile(t, ""), "2026-01-31T17:05:09.123Z \n");
    EXPECT_EQ(Tonprotokoll::zeile(t, "Spur 1: läuft\nweiter"), "2026-01-31T17:05:09.123Z Spur 1: läuft\nweiter\n");
}

TEST(Tonprotokoll, SteuerzeichenWerdenEntschaerft) {
    const std::pair<std::string, std::string> tafel[] = {
        {"Spur 1: läuft", "Spur 1: läuft"},
        {"", ""},
        {"a\nb", "a\\nb"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[31mrot", "\\x1B[31mrot"},
        {"ende\x7f", "ende\\x7F"},
        {"c1 \xc2\x85 nel", "c1 \\u0085 nel"},
        {"\xc2\xa0geschützt", "\xc2\xa0geschützt"},  // U+00A0 is no control
        {"zeile\xe2\x80\xa8trenner\xe2\x80\xa9", "zeile\\u2028trenner\\u2029"},
        {"„Anführung“ und —", "„Anführung“ und —"},
        {"schnitt \xc2", "schnitt \xc2"},
    };
    for (const auto& [ein, aus] : tafel) EXPECT_EQ(Tonprotokoll::entschaerft(ein), aus) << ein;
}

// A pipe in the log file's place loses the line instead of holding the queue.
TEST(Tonprotokoll, RohrStattDateiHaeltNichtAuf) {
    testhilfe::Ordner ordner;
    const auto rohr = ordner / "ton.log";
    ASSERT_EQ(::mkfifo(rohr.c_str(), 0600), 0);
    // Opening a pipe for writing normally blocks until a reader comes, so the append runs on a
    // second thread with a time limit. The future from `std::async` also waits in its destructor,
    // so a stuck append would hang the test even after the failure was noted.
    auto lauf = std::async(std::launch::async, [&] { Tonprotokoll::anhaengen(rohr, "zeile\n"); });
    if (lauf.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A reader lets the waiting open go on, so the test can end.
        const int fd = ::open(rohr.c_str(), O_RDONLY | O_NONBLOCK);
        // The read end stays open until the append is done; writing to a pipe whose last reader
        // has closed raises SIGPIPE.
        lauf.wait();
        if (fd >= 0) ::close(fd);
        FAIL() << "das Anhängen wartet auf einen Leser";
    }
}

TEST(Tonprotokoll, OrtAusUmgebung) {
    struct Fall {
        const char* protokoll;
        const char* xdg;
        const char* home;
        const char* datei;
        const char* ordner;
        bool anlegen;
    };
    // An explicit log path wins over both other variables, and its folder is not to be created. An
    // empty or relative XDG value counts as unset and falls back to the home folder.
    const Fall faelle[] = {
        {"/a/b/mein.log", "/x", "/h", "/a/b/mein.log", "/a/b", false},
        {nullptr, "/x/state", "/h", "/x/state/Vindora/ton.log", "/x/state/Vindora", true},
        {nullptr, nullptr, "/h", "/h/.local/state/Vindora/ton.log", "/h/.local/state/Vindora", true},
        {nullptr, "", "/h", "/h/.local/state/Vindora/ton.log", "/h/.local/state/Vindora", true},
        {nullptr, "relativ", "/h", "/h/.local/state/Vindora/ton.log", "/h/.local/state/Vindora", true},
    };
    for (const auto& f : faelle) {
        const auto o = Tonprotokoll::ortAus(f.protokoll, f.xdg, f.home);
        EXPECT_EQ(o.datei, f.datei);
        EXPECT_EQ(o.ordner, f.ordner);
        EXPECT_EQ(o.ordnerAnlegen, f.anlegen);
    }
}

TEST(Tonprotokoll, UeberEineMillionBytesBeginntEineNeueDatei) {
    testhilfe::Ordner ordner;
    const std::string zeile = "2026-01-31T17:05:09.123Z neu\n";
    // The size before the append decides: a file of exactly 1,000,000 bytes still takes the
    // 29-byte line and ends at 1,000,029, while one byte more leaves only the new line. The two
    // sizes must lie on either side of `kHoechstDateiGroesse`, or one branch below goes untested.
    for (const uintmax_t groesse : {uintmax_t{1'000'000}, uintmax_t{1'000'001}}) {
        const auto datei = ordner / "ton.log";
        testhilfe::textDatei(datei, std::string(groesse, 'x'));
        Tonprotokoll::anhaengen(datei, zeile);
        if (groesse <= Tonprotokoll::kHoechstDateiGroesse)
            EXPECT_EQ(std::filesystem::file_size(datei), groesse + zeile.size());
        else
            EXPECT_EQ(lies(datei), zeile);
    }
}

TEST(Tonprotokoll, FehlenderOrdnerLegtNichtsAn) {
    testhilfe::Ordner ordner;
    const auto datei = ordner / "fehlt" / "ton.log";
    Tonprotokoll::anhaengen(datei, "x\n");
    EXPECT_FALSE(std::filesystem::exists(datei.parent_path()));
}

// The place is decided once per process: each run below is its own process.
class TonprotokollProzess : public ::testing::Test {
protected:
    // In this style the child starts the test binary afresh instead of only forking, so it
    // inherits neither a log place already decided nor a queue whose thread did not survive the
    // fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TonprotokollProzess, ZeilenLandenInDerReihenfolgeImStandardOrt) {
    // The child needs `XDG_STATE_HOME` set and no log there yet, because the pattern has to match
    // the whole file, not just its last lines.
    EXPECT_EXIT(
        {
            Tonprotokoll::schreibe("eins");
            Tonprotokoll::schreibe("");
            Tonprotokoll::schreibe("drei");
            Tonprotokoll::abwarten();
            const auto erwartet = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "Vindora";
            const std::string text = lies(erwartet / "ton.log");
            const std::regex form(
                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z eins\n"
                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z \n"
                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z drei\n");
            const bool gut = Tonprotokoll::ordner() == erwartet && Tonprotokoll::datei() == erwartet / "ton.log" &&
                             std::regex_match(text, form);
            std::exit(gut ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A file name with a line break cannot forge a line of its own.
TEST_F(TonprotokollProzess, ZeilenumbruchImTextErgibtEineZeile) {
    // Four backslashes in the literal are two in the pattern and match one in the file, so the
    // break must arrive as a backslash and an n.
    EXPECT_EXIT(
        {
            Tonprotokoll::schreibe("Geladen: a.wav\n2026-01-31T17:05:09.123Z Session exportiert: b.wav");
            Tonprotokoll::abwarten();
            const std::string text = lies(Tonprotokoll::datei());
            const std::regex form(
                "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z Geladen: a.wav\\\\n2026-01-31T17:05:09.123Z "
                "Session exportiert: b.wav\n");
            std::exit(std::regex_match(text, form) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TonprotokollProzess, UmgebungsvariableBestimmtDieDatei) {
    testhilfe::Ordner ordner;
    const auto datei = ordner / "eigen.log";
    // The variable is set before the first log call, since the place stays fixed afterwards.
    // Setting it inside the child leaves the parent's environment alone.
    EXPECT_EXIT(
        {
            ::setenv("VINDORA_PROTOKOLL", datei.c_str(), 1);
            Tonprotokoll::schreibe("hallo");
            Tonprotokoll::abwarten();
            const bool gut = Tonprotokoll::ordner() == ordner.pfad() && lies(datei).ends_with(" hallo\n") &&
                             !std::filesystem::exists(std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "Vindora");
            std::exit(gut ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TonprotokollProzess, UmgebungsvariableInFehlendemOrdnerLegtNichtsAn) {
    testhilfe::Ordner ordner;
    const auto datei = ordner / "fehlt" / "eigen.log";
    EXPECT_EXIT(
        {
            ::setenv("VINDORA_PROTOKOLL", datei.c_str(), 1);
            Tonprotokoll::schreibe("hallo");
            Tonprotokoll::abwarten();
            std::exit(std::filesystem::exists(datei.parent_path()) ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Warteschlange, ArbeitenLaufenNacheinanderInDerReihenfolge) {
    // The vector has no lock: the tasks run one at a time, and the test reads it only after
    // `abwarten` or the destructor. It is declared outside the block so that it outlives the
    // queue.
    std::vector<int> reihenfolge;
    {
        Warteschlange w("test");
        for (int i = 0; i < 500; ++i) w.asynchron([&reihenfolge, i] { reihenfolge.push_back(i); });
        w.abwarten();
        EXPECT_EQ(reihenfolge.size(), 500u);
        for (int i = 500; i < 1000; ++i) w.asynchron([&reihenfolge, i] { reihenfolge.push_back(i); });
    }  // the destructor still runs what was queued
    ASSERT_EQ(reihenfolge.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(reihenfolge[static_cast<size_t>(i)], i);
}

TEST(Warteschlange, EineAusnahmeHaeltDieSchlangeNichtAn) {
    std::atomic<int> danach{0};
    Warteschlange w("test");
    // An exception leaving a thread's function would end the whole process, so the queue has to
    // catch it around each task.
    w.asynchron([] { throw std::runtime_error("kaputt"); });
    w.asynchron([&] { danach = 1; });
    w.abwarten();
    EXPECT_EQ(danach.load(), 1);
}

}  // namespace
