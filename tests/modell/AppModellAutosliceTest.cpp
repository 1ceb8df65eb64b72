// Autoslice, the bar-line sheet's model side and the bar check, through the
// model on the offline engine.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThreadPool>

#include <filesystem>

#include "Einstellungen.h"
#include "SchlagHilfen.h"
#include "Tonprotokoll.h"
#include "WavDatei.h"

using schlag::inhalt;
using schlag::spielt;
using schlag::trommel;

namespace {

// Settings are cleared on both sides of a test, so it neither inherits values from an earlier one
// nor leaves its own behind.
class AppModellAutosliceTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// rfind limited to position 0 can match only at the start, which makes this a prefix test.
bool beginntMit(const std::string& text, const std::string& anfang) { return text.rfind(anfang, 0) == 0; }

// A started model at 120 BPM with a 2 s loop of 8 beats on track 0, two of
// them 10 ms late.
std::unique_ptr<modell::Aufbau> mitSchleife(std::vector<float>* werte = nullptr) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    // At 48 kHz and 120 BPM a beat is 24000 samples, so the 96000 samples hold four beats and the
    // clicks fall on eighths. 24480 and 60480 lie 480 samples, or 10 ms, behind 24000 and 60000.
    const auto w = Testsignal::klicks(96000, {0, 12000, 24480, 36000, 48000, 60480, 72000, 84000});
    spielt(*a, 0, w);
    if (werte) *werte = w;
    return a;
}

// File names count tracks from 1, the model from 0: track 0 gives autoslice-spur1.wav.
std::filesystem::path diagnose(int64_t spur) {
    return Tonprotokoll::ordner() / ("autoslice-spur" + std::to_string(spur + 1) + ".wav");
}

}  // namespace

TEST_F(AppModellAutosliceTest, SchneidenMeldetUndLaesstSichWiderrufen) {
    std::vector<float> w;
    auto a = mitSchleife(&w);
    std::filesystem::create_directories(Tonprotokoll::ordner());
    // An old copy is removed first, so a file found later must come from this run.
    std::filesystem::remove(diagnose(0));
    a->m->autosliceSetzen(0, true);
    // The slice count is read from the engine and then expected in both message and log, which
    // ties the three together without fixing a number.
    const auto stuecke = a->m->tonmaschine().schnittplanAnzahl(0);
    ASSERT_TRUE(stuecke);
    EXPECT_EQ(a->meldung(), "Spur 1: Autoslice: " + std::to_string(*stuecke) +
                                " Stücke (8 Schläge), 2 aufs Raster (im Mittel 10 ms), folgen jedem Tempo.");
    EXPECT_TRUE(a->protokolliert("Autoslice Spur 1 an"));
    EXPECT_EQ(a->zaehle("Autoslice Spur 1: " + std::to_string(*stuecke) + " Stücke (8 Schläge, "), 1);
    // Two seconds at 120 BPM hold 16 sixteenths of 6000 samples; clicks about 12000 apart take
    // every second one, hence 8 of 16.
    EXPECT_TRUE(a->protokoll.back().ends_with("Einrasten 1/16 bei 120 BPM, Schlag auf 8 von 16 Rasterpunkten, "
                                              "Empfindlichkeit 0.70"))
        << a->protokoll.back();
    EXPECT_EQ(a->m->spur(0).strichAnzeige.size(), 4u);
    EXPECT_EQ(a->m->spur(0).strichLaenge, 96000);
    EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Autoslice Spur 1 widerrufen");

    // The diagnostic copy is the loop as it was sliced.
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(std::filesystem::exists(diagnose(0)));
    EXPECT_EQ(WavDatei::lese(diagnose(0)).werte, w);

    // Undo takes back the switch, the displayed lines and the engine's plan together. Slicing
    // changes the plan and not the recording, so the content must still equal w.
    a->m->widerrufen();
    EXPECT_EQ(a->meldung(), "Spur 1: Autoslice zurückgenommen.");
    EXPECT_TRUE(a->protokolliert("Autoslice Spur 1 widerrufen"));
    EXPECT_FALSE(a->m->spur(0).autoslice);
    EXPECT_TRUE(a->m->spur(0).strichAnzeige.empty());
    EXPECT_FALSE(a->m->tonmaschine().schnittplanAnzahl(0));
    EXPECT_EQ(inhalt(*a, 0), w) << "the samples were never touched";
    EXPECT_FALSE(a->m->letzterSchritt());
}

TEST_F(AppModellAutosliceTest, SchalterFaelle) {
    // No loop: only the switch.
    {
        auto a = schlag::gestartet();
        // The text serves as a marker: if it is still there afterwards, no message was posted.
        a->m->meldungSetzen(QStringLiteral("alt"));
        a->m->autosliceSetzen(2, true);
        EXPECT_TRUE(a->m->spur(2).autoslice);
        EXPECT_TRUE(a->protokolliert("Autoslice Spur 3 an"));
        EXPECT_EQ(a->meldung(), "alt");
    }
    // No tempo.
    {
        auto a = schlag::gestartet();
        spielt(*a, 0, trommel(96000, 8));
        // The loop has content but no tempo was set, so the engine gets no plan.
        a->m->autosliceSetzen(0, true);
        EXPECT_EQ(a->meldung(), "Autoslice braucht ein Tempo (Tap, BPM-Feld oder Schnalzen).");
        EXPECT_FALSE(a->m->tonmaschine().schnittplanAnzahl(0));
    }
    // Too few clear beats: the display is cleared, an existing plan stays.
    {
        auto a = schlag::gestartet();
        a->m->bpmSetzen(120.0, "Feld");
        // One click is detected, which is too few to slice, so no undo step may appear either.
        spielt(*a, 0, Testsignal::klicks(96000, {30000}));
        a->m->autosliceSetzen(0, true);
        EXPECT_EQ(a->meldung(), "Spur 1: zu wenig klare Schläge für Autoslice.");
        EXPECT_TRUE(a->protokolliert("Autoslice Spur 1: nur 1 Schläge erkannt"));
        EXPECT_TRUE(a->m->spur(0).strichAnzeige.empty());
        EXPECT_FALSE(a->m->letzterSchritt());
    }
    // Off right after slicing drops the undo step; off again does nothing.
    {
        auto a = mitSchleife();
        a->m->autosliceSetzen(0, true);
        a->m->autosliceSetzen(0, false);
        EXPECT_EQ(a->meldung(), "Spur 1: Autoslice aus, Spur spielt wie aufgenommen.");
        EXPECT_FALSE(a->m->letzterSchritt());
        EXPECT_FALSE(a->m->tonmaschine().schnittplanAnzahl(0));
        a->m->meldungSetzen(QStringLiteral("alt"));
        a->m->autosliceSetzen(0, false);
        EXPECT_EQ(a->meldung(), "alt");
    }
}

// autosliceNeu() only requests a pass, and requests close together end in a single pass after a
// pause. The log is counted before and after, since a pass writes one line for a sliced track.
TEST_F(AppModellAutosliceTest, NeuSchneidenNurEinmalNachDerLetztenAenderung) {
    auto a = mitSchleife();
    a->m->autosliceSetzen(0, true);
    spielt(*a, 1, trommel(96000, 8));
    a->m->autosliceSetzen(1, true);
    // The colon matters: the line for the switch, "Autoslice Spur 1 an", does not contain it and
    // is not counted.
    const int64_t vorher0 = a->zaehle("Autoslice Spur 1: ");
    const int64_t vorher1 = a->zaehle("Autoslice Spur 2: ");
    for (int k = 0; k < 3; ++k) a->m->autosliceNeu();
    QCoreApplication::processEvents();
    EXPECT_EQ(a->zaehle("Autoslice Spur 1: "), vorher0) << "nothing before the pause";
    QElapsedTimer uhr;
    uhr.start();
    // Waits for track 2, which is sliced last, and gives up after 5 s so that an absent pass fails
    // the checks below instead of hanging.
    while (a->zaehle("Autoslice Spur 2: ") == vorher1 && uhr.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Let any further pass that would come have its chance.
    uhr.restart();
    while (uhr.elapsed() < 700) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(a->zaehle("Autoslice Spur 1: "), vorher0 + 1);
    EXPECT_EQ(a->zaehle("Autoslice Spur 2: "), vorher1 + 1);
    EXPECT_TRUE(beginntMit(a->meldung(), "Spur 2: Autoslice: ")) << "the last track's text stays";
}

TEST_F(AppModellAutosliceTest, TaktstrichblattOeffnen) {
    auto a = schlag::gestartet();
    // Content is checked before tempo: this call has neither and gets the message about content.
    a->m->taktstricheOeffnen(0);
    EXPECT_EQ(a->meldung(), "Taktstriche gibt es erst, wenn die Spur etwas enthält.");
    spielt(*a, 0, trommel(96000, 8));
    a->m->taktstricheOeffnen(0);
    EXPECT_EQ(a->meldung(), "Taktstriche brauchen ein Tempo (Tap, BPM-Feld oder Schnalzen).");
    EXPECT_FALSE(a->m->taktstrichDaten(0));
    EXPECT_FALSE(a->m->taktstrichBlatt());

    // A paused loop with a recording tempo but no master tempo opens.
    a->m->tonmaschine().tempoAusSchleife(120.0);
    a->m->klick(0);
    ASSERT_EQ(a->m->spur(0).zustand, Spurzustand::pause);
    ASSERT_FALSE(a->m->bpm());
    a->m->taktstricheOeffnen(0);
    EXPECT_EQ(a->m->taktstrichBlatt(), (TaktstrichBlatt{0}));
}

TEST_F(AppModellAutosliceTest, TaktstricheSetzen) {
    std::vector<float> w;
    auto a = mitSchleife(&w);
    const auto d = a->m->taktstrichDaten(0);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->werte, w);
    EXPECT_EQ(d->abtastrate, 48000.0);
    EXPECT_EQ(d->vorschlag.size(), 4u);
    // Without own lines the sheet starts from the automatic proposal.
    EXPECT_EQ(d->striche, d->vorschlag);

    // Own lines on a track without autoslice switch it on and slice.
    const std::vector<int64_t> eigene = {0, 24480, 48000, 72000};
    a->m->taktstricheSetzen(0, eigene, d->einsaetze);
    EXPECT_TRUE(a->protokolliert("Taktstriche Spur 1: [0, 24480, 48000, 72000]"));
    EXPECT_TRUE(a->m->spur(0).autoslice);
    EXPECT_EQ(a->m->spur(0).taktstriche, eigene);
    EXPECT_EQ(a->m->spur(0).strichAnzeige, eigene);
    EXPECT_TRUE(beginntMit(a->meldung(), "Spur 1: Autoslice eingeschaltet, damit die Taktstriche wirken. Autoslice: "))
        << a->meldung();
    EXPECT_EQ(a->zaehle("Autoslice Spur 1 (eigene Taktstriche): "), 1);
    EXPECT_EQ(a->m->taktstrichDaten(0)->striche, eigene);

    // Lines that cannot belong to the loop are refused; nothing changes.
    const std::vector<std::vector<int64_t>> falsch = {{}, {0, 24000, 24000, 72000}, {0, 24000, 48000, 96000}};
    for (const auto& f : falsch) {
        a->m->taktstricheSetzen(0, f, {});
        EXPECT_EQ(a->meldung(), "Spur 1: Diese Taktstriche passen nicht zur Schleife, nichts geändert.");
        EXPECT_EQ(a->m->spur(0).taktstriche, eigene);
    }

    // Back to automatic.
    a->m->taktstricheSetzen(0, std::nullopt, d->einsaetze);
    EXPECT_TRUE(a->protokolliert("Taktstriche Spur 1: Automatik"));
    EXPECT_FALSE(a->m->spur(0).taktstriche);
    EXPECT_TRUE(beginntMit(a->meldung(), "Spur 1: Autoslice: ")) << a->meldung();
}

TEST_F(AppModellAutosliceTest, EigeneStricheMitFalscherZahlBleibenLiegen) {
    auto a = mitSchleife();
    // Eight lines where the loop has four beats: stored, not used.
    const std::vector<int64_t> acht = {0, 12000, 24000, 36000, 48000, 60000, 72000, 84000};
    // The own lines stay in taktstriche, while display, sheet and slicing fall back to the four
    // automatic ones, so the log must not speak of own lines.
    a->m->taktstricheSetzen(0, acht, a->m->taktstrichDaten(0)->einsaetze);
    EXPECT_EQ(a->m->spur(0).taktstriche, acht);
    EXPECT_EQ(a->m->spur(0).strichAnzeige.size(), 4u) << "the display shows the automatic lines";
    EXPECT_EQ(a->m->taktstrichDaten(0)->striche.size(), 4u);
    EXPECT_EQ(a->zaehle("Autoslice Spur 1 (eigene Taktstriche)"), 0);
}

TEST_F(AppModellAutosliceTest, StricheSchliessenNurDasEigeneBlatt) {
    auto a = mitSchleife();
    spielt(*a, 1, trommel(96000, 8));
    a->m->taktstricheOeffnen(1);
    ASSERT_TRUE(a->m->taktstrichBlatt());
    // Deleting a track closes the sheet only if it is open for that track: track 1's sheet
    // survives this call and closes with the next.
    a->m->loeschen(0);  // forgets track 0's marks
    EXPECT_EQ(a->m->taktstrichBlatt(), (TaktstrichBlatt{1}));
    a->m->loeschen(1);
    EXPECT_FALSE(a->m->taktstrichBlatt());
}

TEST_F(AppModellAutosliceTest, TaktpruefungOhneTempoOderDaten) {
    auto a = schlag::gestartet();
    // Tempo is checked before tracks, so this message comes first; once a tempo is set, the lack
    // of onsets is reported instead.
    a->m->taktPruefen();
    EXPECT_EQ(a->meldung(), "Ohne Tempo gibt es keinen Takt zum Vergleichen.");
    EXPECT_TRUE(a->m->taktVergleichZeilen(true).empty());
    a->m->bpmSetzen(120.0, "Feld");
    spielt(*a, 0, trommel(96000, 8));
    a->m->taktPruefen();  // the ring was never drawn: no onsets to compare
    EXPECT_EQ(a->meldung(), "Keine laufende Spur zum Vergleichen.");
}

TEST(StrichName, TaktUndSchlag) {
    struct Fall { int64_t strich, anzahl; const char* name; };
    const Fall faelle[] = {{0, 4, "1"}, {3, 4, "4"}, {0, 8, "1.1"}, {2, 8, "1.3"}, {5, 8, "2.2"}, {15, 16, "4.4"}};
    for (const Fall& f : faelle) EXPECT_EQ(strichName(f.strich, f.anzahl), f.name);
}
