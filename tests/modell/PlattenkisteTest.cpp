/*
 * Tests a record crate that lives on disk as folders, one per platter and slot: which file counts
 * as a slot's record, how empty slots are seeded from shipped files, how a new record replaces an
 * old one, and how names, tempos and colours are worked out. The fixture points the crate at a
 * fresh temporary folder; its tests lay files there, call the crate and compare folder listings
 * and file contents. The plain Plattenkiste tests work on strings, numbers and dates without a
 * folder. Files thrown away are looked up by name in a trash that the fixture does not empty, so
 * those tests use file names of their own.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "DateiHilfen.h"
#include "Plattenkiste.h"
#include "WavDatei.h"
#include "Zahlen.h"

namespace fs = std::filesystem;
namespace PK = Plattenkiste;
using dateien::GesperrterPapierkorb;
using dateien::inhalt;
using dateien::legen;
using dateien::papierkorb;

namespace {

// Lists hidden entries too, so a leftover ".neu-" file shows up in every comparison made with it.
// A missing or unreadable folder gives an empty set instead of an exception, and the set makes the
// result independent of the order in which the file system lists.
std::set<std::string> namen(const fs::path& ordner) {
    std::set<std::string> n;
    std::error_code ec;
    for (fs::directory_iterator it(ordner, ec), ende; !ec && it != ende; it.increment(ec))
        n.insert(it->path().filename().string());
    return n;
}

// Every test gets its own crate root through VINDORA_ASSIGN.
class PlattenkisteTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's in the string itself, hence the writable copy. The crate root below
    // the new folder is deliberately not created: some tests check that asking for paths or
    // records makes no folder.
    void SetUp() override {
        std::string vorlage = std::string(std::getenv("HOME")) + "/kiste-XXXXXX";
        basis = mkdtemp(vorlage.data());
        wurzel = basis / "Assign";
        setenv("VINDORA_ASSIGN", wurzel.c_str(), 1);
    }
    // The variable belongs to the whole process; left set, it would point later tests in the same
    // run at a folder that is gone.
    void TearDown() override {
        unsetenv("VINDORA_ASSIGN");
        fs::remove_all(basis);
    }
    // Takes platter and slot from 0 and builds the folder names from 1: fach(2, 7) is "Teller
    // 3/Fach 8". It is written out here rather than taken from the crate, so a changed folder
    // layout makes the tests fail.
    fs::path fach(int t, int f) const {
        return wurzel / ("Teller " + std::to_string(t + 1)) / ("Fach " + std::to_string(f + 1));
    }
    // The crate lies inside the temporary folder, next to any source files a test lays there;
    // removing the outer folder clears both.
    fs::path basis, wurzel;
};

TEST_F(PlattenkisteTest, WurzelUndFaecher) {
    EXPECT_EQ(PK::ordner(), wurzel);
    EXPECT_EQ(PK::fachOrdner(2, 7), wurzel / "Teller 3" / "Fach 8");
    EXPECT_FALSE(fs::exists(wurzel));

    // The default root, in a home of its own: earlier tests of this process
    // may have seeded the shared one.
    struct Heim {
        // The initialiser runs before the constructor body, so the old home is saved before it is
        // replaced. The destructor puts it back even when the ASSERT below leaves the test early.
        std::string alt = std::getenv("HOME");
        explicit Heim(const fs::path& neu) { setenv("HOME", neu.c_str(), 1); }
        ~Heim() { setenv("HOME", alt.c_str(), 1); }
    } heim(basis);
    setenv("VINDORA_ASSIGN", "", 1);
    // Qt is asked after HOME has changed. Should its answer still lie outside the temporary
    // folder, the ASSERT stops the test before it looks into some other music folder.
    const fs::path musik =
        QStandardPaths::standardLocations(QStandardPaths::MusicLocation).value(0).toStdString();
    ASSERT_EQ(musik, basis / "Music");
    EXPECT_EQ(PK::ordner(), musik / "Vindora" / "Assign");
    // Reading never creates anything.
    EXPECT_FALSE(PK::datei(0, 0));
    EXPECT_FALSE(fs::exists(musik / "Vindora"));
}

// Whether files could be made in a folder, looked at without making any.
TEST_F(PlattenkisteTest, Beschreibbar) {
    legen(basis / "datei", "kein Ordner");
    // A missing folder counts as writable when it could be made, however many levels are missing.
    // The fifth row repeats this with a trailing slash, which gives the path an empty last
    // component.
    const struct {
        fs::path ordner;
        bool ja;
    } faelle[] = {
        {basis, true},
        {basis / "neu" / "tiefer", true},  // could be made
        {basis / "datei", false},
        {basis / "datei" / "Assign", false},  // a file on the way
        {fs::path(basis.string() + "/neu/"), true},
        {fs::path(), false},
    };
    for (const auto& f : faelle) EXPECT_EQ(PK::beschreibbar(f.ordner), f.ja) << f.ordner;
    EXPECT_FALSE(fs::exists(basis / "neu")) << "looking makes nothing";
}

// A slot's record is the first visible file ending in .wav, whatever the case of the ending. Names
// compare by code point, not by number or alphabet: "10.wav" comes before "9.wav" because 1 < 9,
// and "B.wav" before "a.wav" because capitals have the lower codes. Folders, hidden files and
// other endings are passed over.
TEST_F(PlattenkisteTest, PlatteImFach) {
    const struct {
        std::vector<std::string> eintraege;  // a trailing "/" makes a folder
        std::string platte;                  // empty: no record
    } faelle[] = {
        {{"b.wav", "A.WAV", ".neu-0E5A1F3C-7D2B-4C1E-9A8F-1B2C3D4E5F60.wav"}, "A.WAV"},
        {{"x.aiff"}, ""},
        {{"9.wav", "10.wav"}, "10.wav"},
        {{"a.wav", "B.wav"}, "B.wav"},
        {{"kick.wav", "Kick.Wav"}, "Kick.Wav"},
        {{"Loop.wav/", "z.wav"}, "z.wav"},
        {{".wav", "wav", "a.wave", "notiz.txt"}, ""},
        // Composed é (U+00E9) sorts after f, though its decomposed bytes begin with e.
        {{"f.wav", "e\xCC\x81.wav"}, "f.wav"},
        // Code points, not UTF-16 units: U+FF21 before U+1F600.
        {{"\xF0\x9F\x98\x80.wav", "\xEF\xBC\xA1.wav"}, "\xEF\xBC\xA1.wav"},
    };
    int nummer = 0;
    for (const auto& f : faelle) {
        SCOPED_TRACE(nummer);
        // There are nine cases for eight slots, so the last one lands in the first slot again.
        // That is why the folder is emptied before each case.
        const fs::path ordner = fach(0, nummer++ % 8);
        fs::remove_all(ordner);
        fs::create_directories(ordner);
        for (const std::string& e : f.eintraege) {
            if (e.back() == '/')
                fs::create_directories(ordner / e.substr(0, e.size() - 1));
            else
                legen(ordner / e, e);
        }
        const auto platte = PK::platteIn(ordner);
        EXPECT_EQ(platte ? platte->filename().string() : "", f.platte);
    }
    // A slot whose folder was never made has no record; that is no error.
    EXPECT_FALSE(PK::datei(3, 0));
}

// "N Name.wav" goes into the first slot of platter N, "N-M Name.wav" into slot M of platter N,
// both counted from 1 and stored without the prefix. Of two files for one slot the first by name
// wins, here "1 Groove.wav". Platter 5, slot 9, two digits, a missing space and other endings are
// ignored.
TEST_F(PlattenkisteTest, AussaatFuelltNurLeereFaecherUndNurEinmal) {
    const fs::path quelle = basis / "ressourcen";
    for (const char* name : {"1 Groove.wav", "1 Zweite.wav", "4 Groove.wav", "5 Groove.wav", "1Groove.wav",
                             "12 Groove.wav", "2 Fremd.wav", "1-8 Loop.wav", "1-1 Loop.wav", "1-9 Loop.wav",
                             "3-5 Bass Line.wav", "2-2 Hat.wav", "3 Text.txt"})
        legen(quelle / name, std::string("inhalt ") + name);
    legen(fach(1, 0) / "Meine.wav", "meine");
    legen(fach(1, 1) / "Alt.wav", "alt");
    const QString q = QString::fromStdString(quelle.string());

    // The order matters: the basic set fills the first slot of platter 1, so "1-1 Loop.wav" then
    // finds it taken. The other way round the example would get there first.
    PK::grundausstattung(q);
    PK::beispielplatten(q);

    EXPECT_EQ(namen(fach(0, 0)), std::set<std::string>{"Groove.wav"});
    EXPECT_EQ(inhalt(fach(0, 0) / "Groove.wav"), "inhalt 1 Groove.wav");
    EXPECT_EQ(namen(fach(3, 0)), std::set<std::string>{"Groove.wav"});
    EXPECT_EQ(namen(fach(1, 0)), std::set<std::string>{"Meine.wav"});
    EXPECT_EQ(namen(fach(1, 1)), std::set<std::string>{"Alt.wav"});
    // "3 Text.txt" is no record, so not even the folder of that slot is made.
    EXPECT_FALSE(fs::exists(fach(2, 0)));
    EXPECT_EQ(namen(fach(0, 7)), std::set<std::string>{"Loop.wav"});
    EXPECT_EQ(inhalt(fach(0, 7) / "Loop.wav"), "inhalt 1-8 Loop.wav");
    EXPECT_EQ(namen(fach(2, 4)), std::set<std::string>{"Bass Line.wav"});
    // Each kind of seeding leaves a hidden marker file of its own in the crate root; the listing
    // also shows that no fifth platter was made.
    EXPECT_EQ(namen(wurzel), (std::set<std::string>{".beispielplatten", ".grundausstattung", "Teller 1", "Teller 2",
                                                    "Teller 3", "Teller 4"}));
    EXPECT_EQ(namen(wurzel / "Teller 1"), (std::set<std::string>{"Fach 1", "Fach 8"}));
    EXPECT_EQ(inhalt(wurzel / ".grundausstattung"), std::string(PK::kGrundausstattungText));
    EXPECT_EQ(inhalt(wurzel / ".beispielplatten"),
              "Beispiel-Schleifen kopiert (fuer Vindora synthetisch erzeugt, frei verwendbar)\n");
    // Pins the length in bytes, line break included.
    EXPECT_EQ(inhalt(wurzel / ".beispielplatten").size(), 79u);

    // An emptied slot stays empty while the marker exists.
    fs::remove(fach(0, 0) / "Groove.wav");
    // The marker decides, not the state of the slots: the record was removed by hand, and a second
    // run must not bring it back.
    PK::grundausstattung(q);
    EXPECT_FALSE(PK::datei(0, 0));

    // Without the marker only the empty slots are filled again.
    fs::remove(wurzel / ".grundausstattung");
    PK::grundausstattung(q);
    EXPECT_EQ(namen(fach(0, 0)), std::set<std::string>{"Groove.wav"});
    EXPECT_EQ(namen(fach(1, 0)), std::set<std::string>{"Meine.wav"});
    EXPECT_TRUE(fs::exists(wurzel / ".grundausstattung"));
}

TEST_F(PlattenkisteTest, MitgelieferteStartplattenUndBeispiele) {
    // Twelve files are four platters with three slots each, which the two seeding calls below fill
    // completely.
    EXPECT_EQ(QDir(PK::kRessourcen).entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 12);
    PK::grundausstattung();
    PK::beispielplatten();
    const char* start[] = {"Schlagzeug 96 BPM.wav", "Bass 96 BPM.wav", "Gitarre 96 BPM.wav", "Beat 96 BPM.wav"};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        for (int f = 0; f < 3; ++f) {
            const auto platte = PK::datei(t, f);
            ASSERT_TRUE(platte);
            if (f == 0) {
                EXPECT_EQ(platte->filename().string(), start[t]);
            }
            const auto tempo = PK::tempoImNamen(QString::fromStdString(platte->filename().string()));
            ASSERT_TRUE(tempo);
            const WavDatei::Inhalt wav = WavDatei::lese(*platte);
            EXPECT_EQ(wav.abtastrate, 48000.0);
            // Whole bars at the named tempo.
            const double takte = wav.werte.size() / wav.abtastrate * *tempo / 240.0;
            // A bar of four beats lasts 240 / tempo seconds: 2.5 s at 96 BPM, or 120000 values at
            // 48000 Hz. One value too many shifts the count of bars by about 8e-6, which this
            // tolerance already rejects.
            EXPECT_NEAR(takte, std::round(takte), 1e-6);
            // An empty file would have 0 bars, a whole number, and pass the check above.
            EXPECT_GE(takte, 1.0);
            // The headroom of a real record: peaks at −6 dBFS or below, not faint.
            const float spitze = Zahl::betragMaximum(wav.werte);
            // −6 dBFS is 10^(−6/20), about 0.5012 of full scale.
            EXPECT_LE(spitze, 0.5012f);
            EXPECT_GE(spitze, 0.3f);
        }
        EXPECT_EQ(*PK::tempoImNamen(QString::fromStdString(PK::datei(t, 0)->filename().string())), 96.0);
        EXPECT_FALSE(PK::datei(t, 3));
    }
}

// A tempo is a number directly before "bpm" in any case, with at most one space, tab or underscore
// between them, and a point or comma for decimals. It counts from 40 to 300, both ends included.
// At most three digits before the decimal sign are read, so "1200bpm" gives 200. "39.99 bpm" gives
// nothing: the 99 is not taken on its own. The first match wins, and only ASCII digits count.
TEST(Plattenkiste, TempoImNamen) {
    const struct {
        const char* name;
        std::optional<double> tempo;
    } faelle[] = {
        {"Beat 120bpm.wav", 120},
        {"loop_96,5 BPM.wav", 96.5},
        {"Aufnahme 1 2026-03-01 21.07.45 97.5 BPM.wav", 97.5},
        {"take 35 bpm", std::nullopt},
        {"1200bpm", 200},
        {"120 beats", std::nullopt},
        {"Beat 300BPM.wav", 300},
        {"Beat 301bpm.wav", std::nullopt},
        {"Beat 40_bpm.wav", 40},
        {"Beat 39.99 bpm", std::nullopt},
        {"Beat 120 _ bpm", std::nullopt},
        {"Beat 120\tBpM", 120},
        {"90 BPM und 140 BPM", 90},
        {"Beat \xD9\xA1\xD9\xA2\xD9\xA0 bpm", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(PK::tempoImNamen(QString::fromUtf8(f.name)), f.tempo);
    }
}

// Turns a slot number counted from 1 into an index from 0, without checking that such a slot
// exists: "0" gives −1. A sign is allowed, but spaces and trailing characters are not. The result
// must fit as well as the input: the largest 64-bit number works, while the smallest is refused
// because subtracting 1 would overflow.
TEST(Plattenkiste, TestDrehen) {
    const struct {
        const char* wert;
        std::optional<int64_t> fach;
    } faelle[] = {
        {nullptr, std::nullopt}, {"", std::nullopt},   {"3", 2},           {"0", -1},
        {"+3", 2},               {"-2", -3},           {"abc", std::nullopt}, {"3x", std::nullopt},
        {" 3", std::nullopt},    {"+", std::nullopt},  {"9223372036854775807", 9223372036854775806},
        {"9223372036854775808", std::nullopt},         {"-9223372036854775808", std::nullopt},
    };
    for (const auto& f : faelle) {
        // The trace text must not be made from a null pointer, which stands for a variable that is
        // not set.
        SCOPED_TRACE(f.wert ? f.wert : "(nicht gesetzt)");
        EXPECT_EQ(PK::testDrehenAus(f.wert), f.fach);
    }
}

TEST(Plattenkiste, NamenAbgelegterSchleifen) {
    const QDateTime abend(QDate(2026, 3, 1), QTime(21, 7, 45));
    // Single-digit month, day, hour, minute and second show that each part is padded to two
    // digits.
    const QDateTime frueh(QDate(2026, 1, 2), QTime(3, 4, 5));
    const struct {
        int64_t teller;
        QDateTime zeit;
        std::optional<std::string> tempo;
        const char* name;
    } faelle[] = {
        {1, abend, "120", "Aufnahme 2 2026-03-01 21.07.45 120 BPM"},
        {1, abend, "97.5", "Aufnahme 2 2026-03-01 21.07.45 97.5 BPM"},
        {1, abend, std::nullopt, "Aufnahme 2 2026-03-01 21.07.45"},
        {0, frueh, std::nullopt, "Aufnahme 1 2026-01-02 03.04.05"},
        {4, frueh, "60", "Aufnahme 5 2026-01-02 03.04.05 60 BPM"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string name = PK::aufnahmeName(f.teller, f.zeit, f.tempo);
        EXPECT_EQ(name, f.name);
        // The tempo part reads back when the file is loaded again.
        const auto zurueck = PK::tempoImNamen(QString::fromStdString(name + ".wav"));
        // Compares presence only. The rows without a tempo make sure that the date and time in the
        // name are not mistaken for one.
        EXPECT_EQ(zurueck.has_value(), f.tempo.has_value());
    }
}

// Leading dots and white space go, including the no-break space U+00A0, because a leading dot
// would hide the file; at the end they stay. A slash becomes a hyphen, since it would otherwise
// split the path. If nothing is left, the name is "Platte".
TEST(Plattenkiste, SaubereNamen) {
    const struct {
        std::string roh, sauber;
    } faelle[] = {
        {"Loop", "Loop"},        {".versteckt", "versteckt"}, {" . \t.Loop", "Loop"}, {"...", "Platte"},
        {"", "Platte"},          {"a/b", "a-b"},              {"Loop .", "Loop ."},   {"\xC2\xA0x", "x"},
        {std::string(300, 'a'), std::string(200, 'a')},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.roh);
        EXPECT_EQ(PK::sauberName(f.roh), f.sauber);
    }
    // Two-byte characters are never cut in half.
    std::string umlaute;
    // The limit counts bytes, not characters: 150 characters of two bytes make 300 bytes, cut to
    // 200, which is 100 whole characters.
    for (int i = 0; i < 150; ++i) umlaute += "\xC3\xA4";
    EXPECT_EQ(PK::sauberName(umlaute).size(), 200u);
    // The folder and only the last ending are dropped, so a dot inside the name survives.
    EXPECT_EQ(PK::quellName("/x/Drum Loop.aiff"), "Drum Loop");
    EXPECT_EQ(PK::quellName("/x/a.b.wav"), "a.b");
}

// The colours repeat after eight. Negative indices wrap round as well, which the plain C++
// remainder would not do: −1 % 8 is −1, not 7.
TEST(Plattenkiste, Farben) {
    EXPECT_EQ(PK::farbe(0), Studio::srgb(1.0, 0.27, 0.23));
    EXPECT_EQ(PK::farbe(5), Studio::srgb(0.04, 0.52, 1.0));
    EXPECT_EQ(PK::farbe(8), PK::farbe(0));
    EXPECT_EQ(PK::farbe(-1), Studio::srgb(1.0, 0.41, 0.71));
}

TEST_F(PlattenkisteTest, SchreibenUeberVerborgeneDateiDannPapierkorb) {
    legen(fach(0, 1) / "Alt Eins.wav", "alt");
    // The hidden name is a UUID in capitals between ".neu-" and ".wav". The leading dot keeps the
    // half-written file from being taken for the slot's record.
    const QRegularExpression verborgen(
        QStringLiteral("^\\.neu-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"));
    const PK::Ablage a = PK::ablegen(0, 1, "Neu", [&](const fs::path& neu) {
        EXPECT_EQ(neu.parent_path(), fach(0, 1));
        EXPECT_TRUE(verborgen.match(QString::fromStdString(neu.filename().string())).hasMatch());
        // While it is written, the slot still shows its old record.
        EXPECT_EQ(PK::datei(0, 1), fach(0, 1) / "Alt Eins.wav");
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the crate moves it on.
        std::ofstream(neu, std::ios::binary) << "neu";
    });
    EXPECT_EQ(a.datei, fach(0, 1) / "Neu.wav");
    // This is the path the old record had in the slot; the file itself is in the trash by now.
    EXPECT_EQ(a.alte, fach(0, 1) / "Alt Eins.wav");
    EXPECT_EQ(namen(fach(0, 1)), std::set<std::string>{"Neu.wav"});
    EXPECT_EQ(inhalt(a.datei), "neu");
    EXPECT_EQ(inhalt(papierkorb() / "Alt Eins.wav"), "alt");
}

// The old file must leave the slot before the new one takes its final name. Otherwise the name
// would still be occupied, and the new record would have to overwrite it or move to another name.
TEST_F(PlattenkisteTest, GleicherNameWirdErstNachDemPapierkorbUebernommen) {
    legen(fach(1, 0) / "Loop Zwei.wav", "alt");
    const PK::Ablage a = PK::ablegen(1, 0, "Loop Zwei", [](const fs::path& neu) {
        std::ofstream(neu, std::ios::binary) << "neu";
    });
    EXPECT_EQ(a.datei, fach(1, 0) / "Loop Zwei.wav");
    EXPECT_EQ(namen(fach(1, 0)), std::set<std::string>{"Loop Zwei.wav"});
    EXPECT_EQ(inhalt(a.datei), "neu");
    EXPECT_EQ(inhalt(papierkorb() / "Loop Zwei.wav"), "alt");
}

// Only the slot's record, the first by name, goes to the trash. Another file there is not replaced
// even when the new record wants its name; the new one gets a number instead.
TEST_F(PlattenkisteTest, FremdeDateiGleichenNamensBleibtUnberuehrt) {
    legen(fach(2, 0) / "A Drei.wav", "platte");
    legen(fach(2, 0) / "Loop.wav", "fremd");
    const PK::Ablage a = PK::ablegen(2, 0, "Loop", [](const fs::path& neu) {
        std::ofstream(neu, std::ios::binary) << "neu";
    });
    EXPECT_EQ(a.datei, fach(2, 0) / "Loop 2.wav");
    EXPECT_EQ(inhalt(fach(2, 0) / "Loop.wav"), "fremd");
    EXPECT_EQ(inhalt(papierkorb() / "A Drei.wav"), "platte");
    // "Loop 2.wav" sorts before "Loop.wav" because a space has a lower code than a dot, so the new
    // file is the slot's record although the other one stays.
    EXPECT_EQ(PK::datei(2, 0), a.datei);
}

TEST_F(PlattenkisteTest, OhnePapierkorbBleibtDieAltePlatte) {
    legen(fach(0, 0) / "Alt Vier.wav", "alt");
    {
        // The trash refuses files as long as this object lives; the inner block ends that before
        // the final deletion is tested.
        GesperrterPapierkorb gesperrt(basis);
        try {
            PK::ablegen(0, 0, "Neu", [](const fs::path& neu) { std::ofstream(neu, std::ios::binary) << "neu"; });
            ADD_FAILURE() << "kein Fehler";
        } catch (const KistenFehler& f) {
            EXPECT_EQ(f.art(), KistenFehler::Art::papierkorb);
            EXPECT_EQ(f.beschreibung(),
                      "„Alt Vier.wav“ lässt sich nicht in den Papierkorb legen; das Fach behält seine Platte.");
        }
        // The listing includes hidden files, so this also shows that the new file, already
        // written, was cleaned up.
        EXPECT_EQ(namen(fach(0, 0)), std::set<std::string>{"Alt Vier.wav"});
        EXPECT_EQ(inhalt(fach(0, 0) / "Alt Vier.wav"), "alt");

        // Emptying reports the failure and deletes nothing.
        EXPECT_FALSE(PK::wegwerfen(fach(0, 0) / "Alt Vier.wav"));
        EXPECT_TRUE(fs::exists(fach(0, 0) / "Alt Vier.wav"));
        // "files" is the folder inside a trash that holds the thrown-away files. It must not turn
        // up relative to the working directory.
        EXPECT_FALSE(fs::exists(fs::current_path() / "files" / "Alt Vier.wav"));
    }
    // Deleting for good is a separate step, after the player was asked.
    EXPECT_FALSE(PK::loeschen(fach(0, 0)));
    EXPECT_TRUE(PK::loeschen(fach(0, 0) / "Alt Vier.wav"));
    EXPECT_FALSE(PK::datei(0, 0));
}

TEST_F(PlattenkisteTest, WegwerfenLegtInDenPapierkorb) {
    legen(fach(3, 3) / "Weg Fuenf.wav", "weg");
    EXPECT_TRUE(PK::wegwerfen(fach(3, 3) / "Weg Fuenf.wav"));
    EXPECT_FALSE(PK::datei(3, 3));
    EXPECT_EQ(inhalt(papierkorb() / "Weg Fuenf.wav"), "weg");
    EXPECT_FALSE(PK::wegwerfen(fach(3, 3) / "Weg Fuenf.wav"));
}

TEST_F(PlattenkisteTest, AbgebrochenesSchreibenLaesstNichtsZurueck) {
    legen(fach(0, 2) / "Alt.wav", "alt");
    EXPECT_THROW(PK::ablegen(0, 2, "Neu",
                             [](const fs::path& neu) {
                                 // The half-written file is closed and on disk when the exception
                                 // leaves the writer. The crate must remove it, keep the old
                                 // record and pass the error on as its own type.
                                 std::ofstream(neu, std::ios::binary) << "halb";
                                 throw std::runtime_error("Platte voll");
                             }),
                 KistenFehler);
    EXPECT_EQ(namen(fach(0, 2)), std::set<std::string>{"Alt.wav"});
}

// Storing cleans the name first. Kept as ".Loop.wav", the new record would be hidden and the slot
// would look empty.
TEST_F(PlattenkisteTest, NamenMitPunktWerdenSichtbar) {
    const auto schreib = [](const fs::path& neu) { std::ofstream(neu, std::ios::binary) << "x"; };
    EXPECT_EQ(PK::ablegen(0, 0, ".Loop", schreib).datei, fach(0, 0) / "Loop.wav");
    EXPECT_EQ(PK::datei(0, 0), fach(0, 0) / "Loop.wav");
    EXPECT_EQ(PK::ablegen(0, 1, " ..", schreib).datei, fach(0, 1) / "Platte.wav");
}

TEST_F(PlattenkisteTest, KopieIstByteGleichUndBegrenzt) {
    const fs::path quelle = basis / "Drum Loop.wav";
    std::string bytes(1000, '\0');
    // 7 and 256 share no factor, so the low byte runs through all 256 values, zero and line breaks
    // included; a copy made in text fashion would not come out equal.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    legen(quelle, bytes);

    try {
        // The limit is one byte below the size of the file, which has 1000.
        PK::ablegenKopie(0, 1, PK::quellName(quelle), quelle, 999);
        ADD_FAILURE() << "kein Fehler";
    } catch (const KistenFehler& f) {
        EXPECT_EQ(f.art(), KistenFehler::Art::zuGross);
    }
    EXPECT_TRUE(namen(fach(0, 1)).empty());

    const PK::Ablage a = PK::ablegenKopie(0, 1, PK::quellName(quelle), quelle);
    EXPECT_EQ(a.datei, fach(0, 1) / "Drum Loop.wav");
    EXPECT_EQ(inhalt(a.datei), bytes);

    // A missing file and a folder fail alike as unreadable sources, and the record already in the
    // slot stays.
    for (const fs::path& falsch : {basis / "fehlt.wav", basis}) {
        try {
            PK::ablegenKopie(0, 1, "x", falsch);
            ADD_FAILURE() << falsch;
        } catch (const KistenFehler& f) {
            EXPECT_EQ(f.art(), KistenFehler::Art::lesen);
        }
    }
    EXPECT_EQ(namen(fach(0, 1)), std::set<std::string>{"Drum Loop.wav"});
}

TEST_F(PlattenkisteTest, SchleifeAlsFloatWav) {
    std::vector<float> werte(4410);
    for (size_t i = 0; i < werte.size(); ++i) werte[i] = std::sin(static_cast<float>(i) * 0.05f) * 0.5f;
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // The second round stores the same name in the same slot, so the first file goes to the
        // trash and one file remains at the end.
        const PK::Ablage a = PK::ablegenWerte(1, 4, "Aufnahme 2", werte, rate);
        const WavDatei::Inhalt zurueck = WavDatei::lese(a.datei);
        EXPECT_EQ(zurueck.abtastrate, rate);
        // Equality without tolerance holds because the samples are stored as 32-bit floats;
        // rounding to 16-bit steps would change these sine values.
        EXPECT_EQ(zurueck.werte, werte);
    }
    EXPECT_EQ(namen(fach(1, 4)), std::set<std::string>{"Aufnahme 2.wav"});
}

}  // namespace
