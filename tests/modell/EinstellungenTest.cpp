/*
 * Exercises the settings facade against a real QSettings store: defaults, written values and their
 * change signals, checks on odd stored values, the audio side's view, one store object per thread,
 * and batched file writes. The fixture empties the store around its tests, which either write
 * through the facade or plant raw values with roh and then read through the facade. The last group
 * starts a child program in a settings folder of its own, kills it or lets it end, and inspects
 * the file left behind; it is built only when VINDORA_EINSTELLUNGEN_KIND names that program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "Einstellungen.h"
#include "EinstellungenFuerTon.h"

namespace {

// Builds a new object per call. QSettings objects for the same file share their data within a
// process, so a value set through one is visible to another before it reaches the disk.
QSettings speicher() { return QSettings(QStringLiteral("Vindora"), QStringLiteral("Vindora")); }

// clear() drops every key of the store that the environment selects, so these tests need a
// settings home of their own.
class EinstellungenTest : public ::testing::Test {
protected:
    void SetUp() override { leeren(); }
    void TearDown() override { leeren(); }
    // sync() carries the clearing to disk, so tests that look at the file itself do not find keys
    // of the previous test.
    static void leeren() {
        QSettings s = speicher();
        s.clear();
        s.sync();
    }
    // Goes past the facade's writing side, so that wrong types, broken numbers and values out of
    // range can be stored for lesen() to deal with.
    static void roh(const char* schluessel, const QVariant& wert) {
        QSettings s = speicher();
        s.setValue(QString::fromUtf8(schluessel), wert);
        s.sync();
    }
};

namespace E = Einstellungen;

// In these four row types the expected default is written out a second time, so a default changed
// in the facade fails here until the table follows.
struct SchalterFall { const Schaltereinstellung* e; bool standard; };
struct ZahlFall { const Zahleinstellung* e; double standard; };
struct GanzFall { const Ganzzahleinstellung* e; int64_t standard; };
struct TextFall { const Texteinstellung* e; const char* standard; };

// The order counts: the writing test walks this table first and expects scratchUmkehren as the
// first key reported.
const std::vector<SchalterFall> kSchalter = {
    {&E::scratchUmkehren, false}, {&E::aufnahmeSync, true},     {&E::beendenFragen, true},
    {&E::farbigeTeller, true},    {&E::ausrichten, true},       {&E::tempoAusSchleife, true},
    {&E::lichtorgel, true},       {&E::startplatten, true},     {&E::einfuehrung, true},
    {&E::zeitdehnen, true},       {&E::slip, true},             {&E::autosliceZwischenschnitte, true},
    {&E::stilleKuerzt, false},    {&E::echoUnterdruecken, false}, {&E::taktPuls, true},
    {&E::kachelPuls, false},      {&E::tempoSchieber, true},    {&E::taenzer, true},
    {&E::fluoreszenz, true},      {&E::videoTeller, true},      {&E::vuSpitzeHalten, true},
};
// latenzMs has no row here; the tests check its default of -1 separately.
const std::vector<ZahlFall> kZahlen = {
    {&E::scratchEmpfindlichkeit, 1.0}, {&E::anlaufZeit, 0.35}, {&E::handStillNach, 0.06},
    {&E::metronomLautstaerke, 0.6},    {&E::startTempo, 140},  {&E::autosliceEmpfindlichkeit, 0.7},
    {&E::bremsZeit, 0.8},              {&E::vuHelligkeit, 1.0},
};
const std::vector<GanzFall> kGanz = {{&E::autosliceRaster, 4}, {&E::autosliceEinrasten, 4}, {&E::puffer, 0}};
const std::vector<TextFall> kTexte = {
    {&E::exportFormat, "wav"}, {&E::crossfaderKurve, "mittel"}, {&E::eingangGeraet, ""},
    {&E::ausgangGeraet, ""},   {&E::eingangKanaele, "1+2"},
};

// Reading must not store anything: a default written back by lesen() would look like a choice made
// by the user.
TEST_F(EinstellungenTest, LeererSpeicherLiefertStandardsUndBleibtLeer) {
    for (const auto& f : kSchalter) {
        EXPECT_EQ(f.e->lesen(), f.standard) << f.e->schluessel();
        EXPECT_FALSE(f.e->gespeichert()) << f.e->schluessel();
    }
    for (const auto& f : kZahlen) EXPECT_DOUBLE_EQ(f.e->lesen(), f.standard) << f.e->schluessel();
    for (const auto& f : kGanz) EXPECT_EQ(f.e->lesen(), f.standard) << f.e->schluessel();
    for (const auto& f : kTexte) EXPECT_EQ(f.e->lesen(), QString::fromUtf8(f.standard)) << f.e->schluessel();
    EXPECT_EQ(E::latenzMs.lesen(), -1.0);
    // 21 switches, 8 numbers, latency, 3 choices, 5 texts: all 38 keys.
    EXPECT_EQ(kSchalter.size() + kZahlen.size() + 1 + kGanz.size() + kTexte.size(), 38u);
    // Has to follow all the reads above. allKeys() also covers the fallback files QSettings
    // consults, so these must be empty as well.
    EXPECT_TRUE(speicher().allKeys().isEmpty());
}

// Each value written differs from the setting's default, so a write that got lost cannot pass as a
// successful one.
TEST_F(EinstellungenTest, GeschriebenerWertKommtZurueckUndWirdGemeldet) {
    QStringList gemeldet;
    // A lambda without a context object is called directly in the emitting thread, so the list is
    // complete as soon as the writes return, with no event loop needed.
    auto verbindung = QObject::connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert,
                                       [&](const QString& s) { gemeldet << s; });

    for (const auto& f : kSchalter) f.e->schreiben(!f.standard);
    const std::vector<std::pair<const Zahleinstellung*, double>> zahlen = {
        {&E::scratchEmpfindlichkeit, 2.75}, {&E::anlaufZeit, 1.2},  {&E::handStillNach, 0.3},
        {&E::metronomLautstaerke, 0.0},     {&E::startTempo, 96},   {&E::autosliceEmpfindlichkeit, 0.15},
        {&E::bremsZeit, 2.9},               {&E::vuHelligkeit, 0.25},
    };
    for (auto [e, w] : zahlen) e->schreiben(w);
    E::latenzMs.schreiben(20);
    E::autosliceRaster.schreiben(8);
    E::autosliceEinrasten.schreiben(2);
    E::puffer.schreiben(256);
    E::exportFormat.schreiben(QStringLiteral("m4a"));
    E::crossfaderKurve.schreiben(QStringLiteral("hart"));
    E::eingangGeraet.schreiben(QStringLiteral("ALSA:USB Audio, Kanal 1"));
    E::ausgangGeraet.schreiben(QStringLiteral("JACK:system"));
    E::eingangKanaele.schreiben(QStringLiteral("3+4"));
    // The lambda holds a reference to the local list while the Einstellungsmelder instance
    // outlives this test; a later write would otherwise append to a destroyed list.
    QObject::disconnect(verbindung);

    for (const auto& f : kSchalter) EXPECT_EQ(f.e->lesen(), !f.standard) << f.e->schluessel();
    for (auto [e, w] : zahlen) EXPECT_DOUBLE_EQ(e->lesen(), w) << e->schluessel();
    EXPECT_EQ(E::latenzMs.lesen(), 20.0);
    EXPECT_EQ(E::autosliceRaster.lesen(), 8);
    EXPECT_EQ(E::autosliceEinrasten.lesen(), 2);
    EXPECT_EQ(E::puffer.lesen(), 256);
    EXPECT_EQ(E::exportFormat.lesen(), "m4a");
    EXPECT_EQ(E::crossfaderKurve.lesen(), "hart");
    EXPECT_EQ(E::eingangGeraet.lesen(), "ALSA:USB Audio, Kanal 1");
    EXPECT_EQ(E::ausgangGeraet.lesen(), "JACK:system");
    EXPECT_EQ(E::eingangKanaele.lesen(), "3+4");

    // One report per write: 21 switches, 8 numbers, the latency, 3 choices and 5 texts. The first
    // and last entries show that reports come in the order of writing.
    EXPECT_EQ(gemeldet.size(), 38);
    EXPECT_EQ(gemeldet.front(), "scratchUmkehren");
    EXPECT_EQ(gemeldet.back(), "eingangKanaele");
    // The file follows with the next batch or when asked.
    E::sichern();
    const QString datei = speicher().fileName();
    EXPECT_TRUE(QFileInfo::exists(datei));
    // Reads the bytes directly, because a QSettings object would show the value even if it had
    // never reached the disk.
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("crossfaderKurve=hart"));
}

// Storing a value equal to the default still counts as stored, which keeps "chosen" apart from
// "untouched". zeitdehnen, which is not written, shows that the answer belongs to the single key.
TEST_F(EinstellungenTest, StandardWertSchreibenLegtEintragAn) {
    E::slip.schreiben(true);
    EXPECT_TRUE(E::slip.gespeichert());
    EXPECT_FALSE(E::zeitdehnen.gespeichert());
}

// Values a person may leave in the file, read through the facade.
TEST_F(EinstellungenTest, ZahlenWerdenGeprueftUndBegrenzt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Finite numbers are brought to the nearest bound, anything else gives the default. So "1e300"
    // becomes 10, while "1e999" overflows a double and gives 0.35, as does "inf": the check for
    // finite values has to come before the limiting. Spaces around a number are accepted, a
    // decimal comma is not, and neither is a bool or a list.
    const struct {
        const Zahleinstellung* e;
        QVariant gespeichert;
        double erwartet;
    } faelle[] = {
        {&E::anlaufZeit, "0", 0.01},
        {&E::anlaufZeit, 0.0, 0.01},
        {&E::anlaufZeit, "-5", 0.01},
        {&E::anlaufZeit, "nan", 0.35},
        {&E::anlaufZeit, nan, 0.35},
        {&E::anlaufZeit, "inf", 0.35},
        {&E::anlaufZeit, -inf, 0.35},
        {&E::anlaufZeit, "1e300", 10.0},
        {&E::anlaufZeit, "1e999", 0.35},
        {&E::anlaufZeit, "schnell", 0.35},
        {&E::anlaufZeit, "", 0.35},
        {&E::anlaufZeit, QStringList{"1", "2"}, 0.35},
        {&E::anlaufZeit, true, 0.35},
        {&E::anlaufZeit, " 0.5 ", 0.5},
        {&E::anlaufZeit, "0,5", 0.35},
        {&E::anlaufZeit, 3, 3.0},
        {&E::handStillNach, "0", 0.001},
        {&E::handStillNach, "0.02", 0.02},
        {&E::handStillNach, "7", 1.0},
        {&E::bremsZeit, "1e308", 10.0},
        {&E::bremsZeit, "0", 0.05},
        {&E::bremsZeit, "NaN", 0.8},
        {&E::metronomLautstaerke, "1.5", 1.0},
        {&E::metronomLautstaerke, "-0.2", 0.0},
        {&E::scratchEmpfindlichkeit, "100", 3.0},
        {&E::scratchEmpfindlichkeit, "0", 0.25},
        {&E::startTempo, "1e30", 200.0},
        {&E::startTempo, "12", 60.0},
        {&E::startTempo, "inf", 140.0},
        {&E::startTempo, "133.5", 133.5},
        {&E::autosliceEmpfindlichkeit, "2", 1.0},
        {&E::autosliceEmpfindlichkeit, "-1", 0.0},
        {&E::vuHelligkeit, "0", 0.25},
        {&E::vuHelligkeit, "3", 1.0},
    };
    for (const auto& f : faelle) {
        // Each row overwrites the key of the one before, so rows for the same setting need no
        // clearing in between.
        roh(f.e->schluessel(), f.gespeichert);
        const double w = f.e->lesen();
        EXPECT_DOUBLE_EQ(w, f.erwartet) << f.e->schluessel() << " = " << f.gespeichert.toString().toStdString();
        EXPECT_TRUE(std::isfinite(w));
    }
}

TEST_F(EinstellungenTest, LatenzNegativHeisstAutomatisch) {
    // Negative values are not raised to 0, which is a valid latency of its own: "-0.0001" gives
    // -1, "0" stays 0. Only the upper side is limited, "1e12" to 1000. Unreadable text also ends
    // at -1, since that is the default.
    const struct {
        QVariant gespeichert;
        double erwartet;
    } faelle[] = {
        {"-1", -1.0}, {"-7", -1.0},   {"-0.0001", -1.0}, {"-1e308", -1.0}, {"0", 0.0},     {"20", 20.0},
        {"200", 200.0}, {"1000", 1000.0}, {"1e12", 1000.0}, {"nan", -1.0}, {"inf", -1.0}, {"viel", -1.0},
    };
    for (const auto& f : faelle) {
        roh("latenzMs", f.gespeichert);
        EXPECT_EQ(E::latenzMs.lesen(), f.erwartet) << f.gespeichert.toString().toStdString();
    }
}

TEST_F(EinstellungenTest, WahlwerteAusserhalbDerWahlSindDerStandard) {
    // A number outside the choices is not moved to the nearest one: 3 gives the default 4, and a
    // buffer of 100 gives 0. Each setting has its own choices, so 8 is valid for autosliceRaster
    // but not for autosliceEinrasten. Twenty nines exceed 64 bits and must give the default, not a
    // wrapped number.
    const struct {
        const Ganzzahleinstellung* e;
        QVariant gespeichert;
        int64_t erwartet;
    } ganz[] = {
        {&E::autosliceRaster, "8", 8},     {&E::autosliceRaster, "8.0", 8},   {&E::autosliceRaster, "3", 4},
        {&E::autosliceRaster, "x", 4},     {&E::autosliceRaster, "99999999999999999999", 4},
        {&E::autosliceRaster, "nan", 4},   {&E::autosliceEinrasten, "8", 4},  {&E::autosliceEinrasten, "2", 2},
        {&E::puffer, "256", 256},          {&E::puffer, 512, 512},            {&E::puffer, "100", 0},
        {&E::puffer, "-64", 0},            {&E::puffer, "1e9", 0},
    };
    for (const auto& f : ganz) {
        roh(f.e->schluessel(), f.gespeichert);
        EXPECT_EQ(f.e->lesen(), f.erwartet) << f.e->schluessel() << " = " << f.gespeichert.toString().toStdString();
    }

    // Unknown words give the default. slip is on by default and stilleKuerzt is off, so
    // "vielleicht" and "ja" together show that the fallback follows the setting and is not a fixed
    // value.
    const struct {
        const Schaltereinstellung* e;
        QVariant gespeichert;
        bool erwartet;
    } schalter[] = {
        {&E::slip, "false", false},       {&E::slip, "FALSE", false},  {&E::slip, "0", false},
        {&E::slip, "vielleicht", true},   {&E::slip, "", true},        {&E::slip, 2, true},
        {&E::stilleKuerzt, "true", true}, {&E::stilleKuerzt, "1", true}, {&E::stilleKuerzt, "ja", false},
    };
    for (const auto& f : schalter) {
        roh(f.e->schluessel(), f.gespeichert);
        EXPECT_EQ(f.e->lesen(), f.erwartet) << f.e->schluessel() << " = " << f.gespeichert.toString().toStdString();
    }

    // Choices are compared with case, so "FLAC" gives "wav". Valid channel texts come back as
    // stored, spaces included; channels count from 1, so "0+2" is refused. The list row matters
    // because QSettings reads an unquoted comma in an INI value as a list separator.
    const struct {
        const Texteinstellung* e;
        QVariant gespeichert;
        const char* erwartet;
    } texte[] = {
        {&E::exportFormat, "flac", "flac"},
        {&E::exportFormat, "m4a", "m4a"},
        {&E::exportFormat, "aac", "aac"},
        {&E::exportFormat, "mp3", "wav"},
        {&E::exportFormat, "FLAC", "wav"},
        {&E::exportFormat, "", "wav"},
        {&E::crossfaderKurve, "weich", "weich"},
        {&E::crossfaderKurve, "", "mittel"},
        {&E::crossfaderKurve, "extrem", "mittel"},
        {&E::eingangKanaele, "5", "5"},
        {&E::eingangKanaele, "3 + 4", "3 + 4"},
        {&E::eingangKanaele, "0+2", "1+2"},
        {&E::eingangKanaele, "links", "1+2"},
        {&E::eingangKanaele, "+", "1+2"},
        {&E::eingangKanaele, "99999999999", "1+2"},
        {&E::eingangKanaele, 12, "1+2"},
        {&E::ausgangGeraet, "ALSA:Lautsprecher", "ALSA:Lautsprecher"},
        {&E::ausgangGeraet, QStringList{"hw:0", "0"}, ""},
    };
    for (const auto& f : texte) {
        roh(f.e->schluessel(), f.gespeichert);
        EXPECT_EQ(f.e->lesen(), QString::fromUtf8(f.erwartet)) << f.e->schluessel();
    }
}

// The path a hand-edited file takes: text read back from disk.
TEST_F(EinstellungenTest, VonHandBearbeiteteDateiWirdSicherGelesen) {
    const QString datei = speicher().fileName();
    // The folder may not exist yet, and QFile does not create it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(datei).path()));
    {
        // The inner block closes the file, and so flushes it, before the sync below reads it.
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Keys under [General] are the ones QSettings addresses without a group prefix. Values
        // arrive as text: 1e400 overflows a double and gives the default 0.8, not the upper bound
        // 10.
        f.write("[General]\n"
                "anlaufZeit=0\n"
                "bremsZeit=1e400\n"
                "latenzMs=nan\n"
                "startTempo=-inf\n"
                "puffer=77\n"
                "slip=false\n"
                "crossfaderKurve=mittelhart\n"
                "eingangKanaele=2\n");
    }
    // The sync refreshes the data that QSettings objects on this file share within the process.
    speicher().sync();  // picks up the file changed behind its back

    EXPECT_EQ(E::anlaufZeit.lesen(), 0.01);
    EXPECT_EQ(E::bremsZeit.lesen(), 0.8);
    EXPECT_EQ(E::latenzMs.lesen(), -1.0);
    EXPECT_EQ(E::startTempo.lesen(), 140.0);
    EXPECT_EQ(E::puffer.lesen(), 0);
    EXPECT_FALSE(E::slip.lesen());
    EXPECT_EQ(E::crossfaderKurve.lesen(), "mittel");
    EXPECT_EQ(E::eingangKanaele.lesen(), "2");
}

TEST_F(EinstellungenTest, TonSeiteLiestDieGepruefteFassade) {
    const EinstellungenFuerTon ton;
    // Reads through the interface type, as code that knows only TonEinstellungen would.
    const TonEinstellungen& t = ton;
    EXPECT_EQ(t.ausgangGeraet(), "");
    EXPECT_EQ(t.eingangGeraet(), "");
    EXPECT_EQ(t.puffer(), 0);
    EXPECT_FALSE(t.echoUnterdruecken());
    EXPECT_EQ(t.eingangKanaele(), "1+2");
    EXPECT_EQ(t.latenzMs(), -1.0);
    EXPECT_TRUE(t.zeitdehnen());
    EXPECT_TRUE(t.slip());
    EXPECT_EQ(t.anlaufZeit(), 0.35);
    EXPECT_EQ(t.handStillNach(), 0.06);
    EXPECT_EQ(t.metronomLautstaerke(), 0.6);

    // The same object must show these changes, so it may not keep a copy from its construction.
    // The checks apply here too: 7 is limited to 1.0, and the buffer of 333 further down gives 0.
    roh("latenzMs", "12.5");
    roh("metronomLautstaerke", "7");
    E::slip.schreiben(false);
    EXPECT_EQ(t.latenzMs(), 12.5);
    EXPECT_EQ(t.metronomLautstaerke(), 1.0);
    EXPECT_FALSE(t.slip());

    E::ausgangGeraet.schreiben(QStringLiteral("ALSA:Lautsprecher Ü"));
    E::eingangGeraet.schreiben(QStringLiteral("JACK:system"));
    E::echoUnterdruecken.schreiben(true);
    roh("puffer", "333");
    roh("eingangKanaele", "3+4");
    // The two escaped bytes are the UTF-8 form of Ü.
    EXPECT_EQ(t.ausgangGeraet(), "ALSA:Lautsprecher \xC3\x9C");
    EXPECT_EQ(t.eingangGeraet(), "JACK:system");
    EXPECT_EQ(t.puffer(), 0);
    EXPECT_TRUE(t.echoUnterdruecken());
    EXPECT_EQ(t.eingangKanaele(), "3+4");
}

}  // namespace

// Reads come 30 times a second from the tick and with every scratch
// movement: each thread reads and writes through one store object of its
// own, and what one thread writes another reads at once.
TEST_F(EinstellungenTest, EineAblageJeFaden) {
    E::startTempo.lesen();  // this thread's object exists from here on
    // Taken after the first read; otherwise the opening of this thread's object could be counted
    // as an extra one below.
    const int64_t vorher = E::geoeffneteAblagen();
    for (int i = 0; i < 300; ++i) {
        E::scratchUmkehren.lesen();
        E::scratchEmpfindlichkeit.lesen();
        E::farbigeTeller.lesen();
    }
    E::startTempo.schreiben(100.0);
    EXPECT_EQ(E::geoeffneteAblagen(), vorher);

    double gelesen = 0.0;
    // gelesen is shared by reference without a lock; join() orders the other thread's writes
    // before the reads that follow it.
    std::thread anderer([&] {
        for (int i = 0; i < 100; ++i) gelesen = E::startTempo.lesen();
        E::bremsZeit.schreiben(2.0);
    });
    anderer.join();
    EXPECT_EQ(gelesen, 100.0);
    EXPECT_EQ(E::bremsZeit.lesen(), 2.0);
    // The thread has ended by now, yet its object still counts: the number is a running total of
    // opened objects, not of those currently alive.
    EXPECT_EQ(E::geoeffneteAblagen(), vorher + 1) << "one more for the other thread";
}

namespace {

// Also false when the file cannot be opened, which fits the check before the first write, when
// there may be no file.
bool dateiEnthaelt(const QString& datei, const char* text) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(text);
}

}  // namespace

// A slider drag stores dozens of values a second: each reader sees a value
// at once, the file follows in batches, at most four a second.
TEST_F(EinstellungenTest, DateiFolgtGebuendelt) {
    const QString datei = speicher().fileName();
    const int64_t vorher = E::sicherungen();
    // No events are processed in this loop, so a batch has no chance to run in between. The last
    // value is 60 + 49 = 109.
    for (int i = 0; i < 50; ++i) E::startTempo.schreiben(60.0 + i);
    EXPECT_EQ(E::startTempo.lesen(), 109.0);
    EXPECT_EQ(E::sicherungen(), vorher) << "no file write before the batch";
    // Must come before the next call of speicher(), because that new object may itself bring
    // pending values to disk.
    EXPECT_FALSE(dateiEnthaelt(datei, "startTempo=109"));
    // (A new store object reads the file first, and writes what is pending.)
    EXPECT_EQ(speicher().value("startTempo").toDouble(), 109.0) << "another store object sees it too";

    QElapsedTimer uhr;
    // The five seconds only keep a missing batch from hanging the test; the loop normally ends at
    // the first write.
    uhr.start();
    while (E::sicherungen() == vorher && uhr.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(E::sicherungen(), vorher + 1) << "fifty values, one write";
    EXPECT_TRUE(dateiEnthaelt(datei, "startTempo=109"));

    // A value every 10 ms for 700 ms: the batch writes at most every 250 ms.
    const int64_t vorDrag = E::sicherungen();
    uhr.start();
    for (int i = 0; uhr.elapsed() < 700; ++i) {
        // Runs from 0.5 to 0.5 + 19 * 0.125 = 2.875 and starts over, so consecutive writes always
        // differ and stay within the bounds of bremsZeit.
        E::bremsZeit.schreiben(0.5 + (i % 20) * 0.125);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const int64_t imDrag = E::sicherungen() - vorDrag;
    EXPECT_GE(imDrag, 1);
    // 700 ms hold two full intervals of 250 ms; the third write leaves room for one at the edge.
    EXPECT_LE(imDrag, 3);
    // The drag may stop at any step, so a known value is written before the file is searched for
    // its text.
    E::bremsZeit.schreiben(2.75);
    E::sichern();
    EXPECT_TRUE(dateiEnthaelt(datei, "bremsZeit=2.75"));
}

#ifdef VINDORA_EINSTELLUNGEN_KIND

namespace {

// Bounds for a hung child, not timings: a child under the sanitizers on a
// busy machine takes seconds to start and to end.
constexpr int kKindGeduldMs = 30000;

// A child process that stores a first value, writes the file, stores a
// second one and then waits to be killed, quits or returns (see
// tests/modell/kind/EinstellungenKind.cpp), in a settings folder of its own.
struct EinstellungenKind {
    // Declared before the process, so it is destroyed after it: the folder is removed only once
    // the child is gone.
    QTemporaryDir ordner;
    QProcess prozess;
    // Spells out where QSettings puts the file under XDG_CONFIG_HOME on Linux. speicher() would
    // name the file of the test process instead.
    QString datei() const { return ordner.filePath(QStringLiteral("Vindora/Vindora.conf")); }

    // The changed environment applies to the child alone and has to be set before start(). The
    // result is false when the temporary folder could not be made or the child did not start in
    // time.
    bool starten(const char* art, int a, int b) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), ordner.path());
        prozess.setProcessEnvironment(env);
        prozess.start(QStringLiteral(VINDORA_EINSTELLUNGEN_KIND),
                      {QString::fromUtf8(art), QString::number(a), QString::number(b)});
        return ordner.isValid() && prozess.waitForStarted(kKindGeduldMs);
    }
    // The next line the child printed, empty when none came.
    QByteArray zeile() {
        // Output may arrive in pieces, so it waits until a whole line is there. The time limit
        // applies to each wait, not to the whole line.
        while (!prozess.canReadLine())
            if (!prozess.waitForReadyRead(kKindGeduldMs)) return {};
        return prozess.readLine().trimmed();
    }
    // Also runs when a failed ASSERT leaves the test early. Waiting after the kill ensures that
    // the child no longer writes while its folder is being removed.
    ~EinstellungenKind() {
        if (prozess.state() != QProcess::NotRunning) {
            prozess.kill();
            prozess.waitForFinished(kKindGeduldMs);
        }
    }
};

// The file as a fresh reader finds it: the start tempo, or nothing when the
// file is broken (unreadable, a line cut off, the other key missing).
std::optional<double> gesichertesTempo(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray inhalt = f.readAll();
    // The raw text is judged before QSettings parses it; a file cut off within a line lacks the
    // final newline.
    if (!inhalt.startsWith("[General]\n") || !inhalt.endsWith('\n')) return std::nullopt;
    // Splitting leaves an empty piece after the last newline, hence the test for empty lines.
    for (const QByteArray& z : inhalt.split('\n'))
        if (!z.isEmpty() && z != "[General]" && !z.contains('=')) return std::nullopt;
    QSettings s(datei, QSettings::IniFormat);
    if (s.status() != QSettings::NoError || s.value("exportFormat").toString() != "flac") return std::nullopt;
    bool ok = false;
    // Converting by way of text with ok keeps a missing or unreadable value apart from a real 0.
    const double tempo = s.value("startTempo").toString().toDouble(&ok);
    if (!ok) return std::nullopt;
    return tempo;
}

}  // namespace

// Killed right after a change, and at moments around the batch's write:
// the file holds the new value or the one before, never a broken file.
TEST(EinstellungenAbsturz, GetoetetBleibtDieDateiGanz) {
    // Delays in milliseconds around the 250 ms batch: at once, shortly before, and twice shortly
    // after. They start when the parent has read the second line, so the aim is approximate.
    const int warten[] = {0, 240, 255, 270};
    for (size_t runde = 0; runde < std::size(warten); ++runde) {
        SCOPED_TRACE(runde);
        // The ranges 100 to 103 and 150 to 153 do not overlap, so the tempo found tells which
        // write survived. All lie within the tempo bounds of 60 to 200, so limiting cannot change
        // them.
        const int a = 100 + static_cast<int>(runde), b = 150 + static_cast<int>(runde);
        EinstellungenKind kind;
        ASSERT_TRUE(kind.starten("warten", a, b));
        // The first line has to be awaited: from then on the file must hold at least this value,
        // which is why a missing tempo counts as broken below.
        ASSERT_EQ(kind.zeile(), QByteArray::number(a));
        ASSERT_EQ(kind.zeile(), QByteArray::number(b));
        if (warten[runde] > 0) QThread::msleep(static_cast<unsigned long>(warten[runde]));
        // On Unix this is SIGKILL, so the child cannot write anything on its way out.
        kind.prozess.kill();
        ASSERT_TRUE(kind.prozess.waitForFinished(kKindGeduldMs));
        const auto tempo = gesichertesTempo(kind.datei());
        ASSERT_TRUE(tempo.has_value()) << "broken file";
        EXPECT_TRUE(*tempo == a || *tempo == b) << *tempo;
    }
}

// Without anyone asking, the batch writes the second value; quitting and
// returning from main write it too.
TEST(EinstellungenAbsturz, BatchUndEndeSchreibenDenLetztenWert) {
    {
        EinstellungenKind kind;
        ASSERT_TRUE(kind.starten("warten", 70, 80));
        ASSERT_EQ(kind.zeile(), "70");
        ASSERT_EQ(kind.zeile(), "80");
        // An empty optional compares unequal to 80, so a file that is missing or not yet complete
        // just means another round.
        QElapsedTimer uhr;
        uhr.start();
        while (gesichertesTempo(kind.datei()) != 80 && uhr.elapsed() < kKindGeduldMs) QThread::msleep(10);
        EXPECT_EQ(gesichertesTempo(kind.datei()), 80);
    }
    for (const char* art : {"beenden", "zurueck"}) {
        SCOPED_TRACE(art);
        EinstellungenKind kind;
        ASSERT_TRUE(kind.starten(art, 90, 95));
        // The child ends by itself here and is not killed, so the value must be in the file by the
        // time the process is gone.
        ASSERT_TRUE(kind.prozess.waitForFinished(kKindGeduldMs));
        // The exit code only has a meaning after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(kind.prozess.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kind.prozess.exitCode(), 0);
        EXPECT_EQ(gesichertesTempo(kind.datei()), 95);
    }
}

#endif
