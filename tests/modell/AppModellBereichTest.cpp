// Range delete in the slice editor and beats per round, through the model
// on the offline engine.

#include <gtest/gtest.h>

#include "Einstellungen.h"
#include "SchlagHilfen.h"

using schlag::inhalt;
using schlag::spielt;
using schlag::trommel;

namespace {

// Deletes ranges from a playing loop and changes its beats per round through the model, then
// compares samples, main length, tempo, status message and log with worked-out values. In the
// delete tests a tempo is set before the loop starts, so its length stands for a known number of
// beats. A delete may take out whole beats, pad the end with silence or shorten the loop and
// derive a new tempo. Where one succeeds, undo has to bring back both content and tempo. The bar
// line counter is read before a step and compared afterwards, because an edit must raise it by
// exactly one.
class AppModellBereichTest : public ::testing::Test {
protected:
    // The settings are written through static members of Einstellungen, so a value one test leaves
    // behind would otherwise steer the next. They are cleared on both sides of a test.
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

}  // namespace

// Each row names a range, the setting and the expected outcome, then the delete is undone on the
// same model. Row order does not matter, since a fresh setup is built per row and rate.
TEST_F(AppModellBereichTest, DreiArtenZuLoeschen) {
    // 4 beats at 120 BPM (2 s at 48 kHz), beats at 0, 24000, 48000, 72000.
    struct Fall {
        const char* was;
        std::map<std::string, std::string> env;
        // The setting written before the delete. A VINDORA_STILLEKUERZT entry in env wins over it,
        // which two rows prove by giving the opposite value.
        bool stilleKuerzt;
        bool andere;  // a longer loop plays on track 1
        std::optional<std::pair<int64_t, float>> leise;  // an extra quiet click
        int64_t von, bis;
        std::string meldung;
        int64_t laenge;
        std::optional<int64_t> haupt;  // main length afterwards; none: unchanged
        double bpm;
    };
    // Suffix for a range that was not silent. 24030 to 48030 takes in the beat at 48000, hence the
    // peak of -2 dB.
    const std::string b = " – der Bereich war nicht still (Spitze -2 dB).";
    // 24030 to 48030 is 24000 samples, exactly one beat, so four beats become three and 120 BPM
    // stays although the cut starts 30 samples behind a beat. 240 samples are no whole beat, so
    // the end is padded back to 96000. With shortening on, removing 12000 leaves 84000 samples or
    // 1.75 s, and four beats in that time give 240 / 1.75 = 137.1 BPM. The last two rows put the
    // silence limit somewhere between -35 and -20 dBFS.
    const std::vector<Fall> faelle = {
        {"one beat: whole beats", {}, false, false, std::nullopt, 24030, 48030,
         "Spur 1: 500 ms gelöscht, Schleife jetzt 3 Schläge (1.50 s), Tempo bleibt" + b, 72000, 72000, 120.0},
        {"5 ms: length stays", {}, false, false, std::nullopt, 30000, 30240,
         "Spur 1: 5 ms gelöscht, Tempo und Länge bleiben (hinten Stille).", 96000, 96000, 120.0},
        {"shorten: tempo from the rest", {}, true, false, std::nullopt, 30000, 42000,
         "Spur 1: 250 ms gelöscht, Schleife jetzt 1.75 s, Tempo 137.1 BPM.", 84000, 84000, 4 * 60 / 1.75},
        {"environment 0 beats the setting", {{"VINDORA_STILLEKUERZT", "0"}}, true, false, std::nullopt, 30000, 42000,
         "Spur 1: 250 ms gelöscht, Tempo und Länge bleiben (hinten Stille).", 96000, 96000, 120.0},
        {"environment 1 beats the setting", {{"VINDORA_STILLEKUERZT", "1"}}, false, false, std::nullopt, 30000, 42000,
         "Spur 1: 250 ms gelöscht, Schleife jetzt 1.75 s, Tempo 137.1 BPM.", 84000, 84000, 4 * 60 / 1.75},
        {"other loop: whole beats, main length kept", {}, true, true, std::nullopt, 24030, 48030,
         "Spur 1: 500 ms gelöscht, Schleife jetzt 3 Schläge (1.50 s), Tempo bleibt" + b, 72000, std::nullopt, 120.0},
        {"other loop: length stays", {}, false, true, std::nullopt, 30000, 30240,
         "Spur 1: 5 ms gelöscht, Länge bleibt (hinten Stille, wegen der anderen Spuren).", 96000, std::nullopt, 120.0},
        {"-20 dBFS is not silent", {}, false, false, std::pair<int64_t, float>{30100, 0.1f}, 30000, 30240,
         "Spur 1: 5 ms gelöscht, Tempo und Länge bleiben (hinten Stille) – der Bereich war nicht still (Spitze -20 dB).",
         96000, 96000, 120.0},
        {"-35 dBFS is", {}, false, false, std::pair<int64_t, float>{30100, 0.0178f}, 30000, 30240,
         "Spur 1: 5 ms gelöscht, Tempo und Länge bleiben (hinten Stille).", 96000, 96000, 120.0},
    };
    // The same loop at 44.1 kHz: positions scaled, the same messages.
    for (const double rate : {48000.0, 44100.0}) {
        for (const Fall& f : faelle) {
            const double k = rate / 48000.0;
            // Rounds to the nearest sample: beat length 24000 becomes 22050 at 44.1 kHz, and 24030
            // becomes 22078.
            const auto skaliert = [k](int64_t x) { return static_cast<int64_t>(std::llround(static_cast<double>(x) * k)); };
            auto a = schlag::gestartet(rate, f.env);
            Einstellungen::stilleKuerzt.schreiben(f.stilleKuerzt);
            a->m->bpmSetzen(120.0, "Feld");
            // The longer loop has to be playing before track 0 starts, so that the main length is
            // not track 0's to change.
            if (f.andere) spielt(*a, 1, modell::rauschen(skaliert(150000)));
            std::vector<float> w = trommel(skaliert(96000), 4);
            // The click goes into w before loading, so the comparison after the undo expects it
            // back as well.
            if (f.leise) Testsignal::klick(w, skaliert(f.leise->first), f.leise->second);
            spielt(*a, 0, w);
            // Taken after both loops are playing. Rows without an expected main length compare
            // with this value, and so does the undo.
            const int64_t hauptVorher = a->m->tonmaschine().hauptLaenge();
            const int64_t neu = a->m->taktstrichNeu();

            const int64_t von = skaliert(f.von);
            // The length is scaled on its own and added to the start, so one beat stays exactly
            // 22050 samples at 44.1 kHz however the start was rounded.
            a->m->bereichLoeschen(0, von, von + skaliert(f.bis - f.von));
            EXPECT_EQ(a->meldung(), f.meldung) << f.was << " " << rate;
            EXPECT_EQ(inhalt(*a, 0).size(), static_cast<size_t>(skaliert(f.laenge))) << f.was << " " << rate;
            EXPECT_EQ(a->m->tonmaschine().hauptLaenge(), f.haupt ? skaliert(*f.haupt) : hauptVorher) << f.was;
            // A missing tempo reads as 0 and fails the comparison instead of dereferencing an
            // empty optional. The tolerance is for 240 / 1.75, which has no exact binary value.
            EXPECT_NEAR(a->m->bpm().value_or(0.0), f.bpm, 1e-9) << f.was;
            EXPECT_EQ(a->m->taktstrichNeu(), neu + 1) << f.was;
            EXPECT_EQ(a->m->spur(0).zustand, Spurzustand::wiedergabe) << f.was;
            // Exactly one log line per delete, counted before the undo writes its own.
            EXPECT_EQ(a->zaehle("Slice-Editor Spur 1: "), 1) << f.was;
            EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Löschen im Slice-Editor Spur 1 widerrufen") << f.was;

            a->m->widerrufen();
            // Exact float equality: the undo has to bring back the old samples, including those
            // cut away, with no rounding from a recalculation.
            EXPECT_EQ(inhalt(*a, 0), w) << f.was << ": bit for bit";
            EXPECT_EQ(a->m->tonmaschine().hauptLaenge(), hauptVorher) << f.was;
            EXPECT_EQ(a->m->bpm(), 120.0) << f.was;
            EXPECT_EQ(a->meldung(), "Spur 1: Löschen zurückgenommen.") << f.was;
            EXPECT_TRUE(a->protokolliert("Löschen im Slice-Editor Spur 1 widerrufen")) << f.was;
            EXPECT_EQ(a->m->taktstrichNeu(), neu + 2) << f.was;
        }
    }
}

// The log gives sample positions and the peak even for a silent range, where the status message
// leaves the peak out.
TEST_F(AppModellBereichTest, Protokollzeilen) {
    struct Fall { bool kuerzen; int64_t von, bis; const char* zeile; };
    const Fall faelle[] = {
        {false, 24030, 48030, "Slice-Editor Spur 1: 500 ms gelöscht (24030…48030, Spitze -2 dBFS), 3 Schläge, 1.500 s, Tempo bleibt"},
        {false, 30000, 30240, "Slice-Editor Spur 1: 5 ms gelöscht (30000…30240, Spitze -120 dBFS), Länge bleibt, hinten Stille"},
        {true, 30000, 42000, "Slice-Editor Spur 1: 250 ms gelöscht (30000…42000, Spitze -120 dBFS), Schleife 1.750 s, Tempo 137.1"},
    };
    for (const Fall& f : faelle) {
        // A new setup per row, so a line logged by an earlier row cannot satisfy a later check.
        auto a = schlag::gestartet();
        Einstellungen::stilleKuerzt.schreiben(f.kuerzen);
        a->m->bpmSetzen(120.0, "Feld");
        spielt(*a, 0, trommel(96000, 4));
        a->m->bereichLoeschen(0, f.von, f.bis);
        EXPECT_TRUE(a->protokolliert(f.zeile)) << f.zeile;
    }
}

TEST_F(AppModellBereichTest, NichtsGeloescht) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    const std::vector<float> w = trommel(96000, 4);
    spielt(*a, 0, w);
    // A marker text: if it is still there afterwards, the rejected range was dropped without a
    // message.
    a->m->meldungSetzen(QStringLiteral("alt"));
    // Three ranges with nothing to delete: 47 samples, just short of 1 ms at 48 kHz; an end before
    // its start; and one lying wholly before sample 0.
    for (const auto& [von, bis] : std::vector<std::pair<int64_t, int64_t>>{{100, 147}, {500, 100}, {-50, -2}}) {
        a->m->bereichLoeschen(0, von, bis);
        EXPECT_EQ(a->meldung(), "alt") << von << " " << bis;
    }
    // Unlike the ranges above, this one is refused with a message. The rest would be just under
    // 150 ms, which is 7200 samples.
    a->m->bereichLoeschen(0, 0, 88801);  // 7199 samples would remain
    EXPECT_EQ(a->meldung(), "Spur 1: Danach bliebe fast nichts übrig, nichts gelöscht.");
    EXPECT_EQ(inhalt(*a, 0), w);
    // A refused delete must not leave an undo step, or the next undo would appear to do nothing.
    EXPECT_FALSE(a->m->letzterSchritt());
    EXPECT_EQ(a->zaehle("Slice-Editor"), 0);
}

// The loop is laid down at 100 BPM and played at 120, so reference tempo and master tempo differ
// while the delete and the undo run.
TEST_F(AppModellBereichTest, WiderrufenHaeltDasVerhaeltnisZumBezugstempo) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(100.0, "Feld");
    const std::vector<float> w = trommel(115200, 4);  // 4 beats at 100 BPM
    spielt(*a, 0, w);
    a->m->bpmSetzen(120.0, "Feld");
    // The rest of the test depends on this gap: if the reference had followed to 120, the ratio
    // would be 1 and nothing would be shown.
    ASSERT_EQ(a->m->tonmaschine().referenzTempo(), 100.0);
    // At 100 BPM a beat is 0.6 s or 28800 samples, which is exactly the width of this range.
    a->m->bereichLoeschen(0, 28830, 57630);  // one beat: whole beats, the loop alone
    EXPECT_EQ(a->m->bpm(), 120.0) << "the master tempo keeps its ratio 1.2 to the loop's";
    // Moves the tempo after the delete, so the undo has to return to the 120 from before the
    // delete and not keep 130.
    a->m->bpmSetzen(130.0, "Feld");
    a->m->widerrufen();
    EXPECT_EQ(inhalt(*a, 0), w);
    EXPECT_EQ(a->m->bpm(), 120.0);
    // Model and engine each report a tempo, and the undo has to set both.
    EXPECT_EQ(a->m->tonmaschine().tempo(), 120.0);
}

// Changing the beat count reinterprets the same 2 s main loop: n beats in 2 s are 30 * n BPM.
TEST_F(AppModellBereichTest, SchlaegeJeRunde) {
    auto a = schlag::gestartet();
    EXPECT_TRUE(a->m->schlaegeJeRundeAuswahl().empty()) << "no main loop, no reference tempo";
    a->m->bpmSetzen(120.0, "Feld");
    const std::vector<float> w = trommel(96000, 4);
    spielt(*a, 0, w);
    spielt(*a, 1, trommel(96000, 8));
    a->m->autosliceSetzen(1, true);
    // Track 0 gets four bar lines of its own and is left unsliced, while track 1 is sliced. The
    // two react differently to a new beat count at the end.
    a->m->taktstricheSetzen(0, std::vector<int64_t>{0, 24000, 48000, 72000}, {});
    a->m->autosliceSetzen(0, false);

    const std::vector<RundenWahl> wahl = a->m->schlaegeJeRundeAuswahl();
    const std::vector<int64_t> kandidaten = {2, 3, 4, 6, 8, 12, 16, 24, 32};
    ASSERT_EQ(wahl.size(), kandidaten.size());
    for (size_t k = 0; k < wahl.size(); ++k) {
        const int64_t n = kandidaten[k];
        // The last two fields mark the current count, 4 at 120 BPM, and whether the tempo is
        // allowed. 8 beats give 240 BPM and pass, 12 would need 360 and exceed the limit of 300.
        // Counts out of range are still listed.
        EXPECT_EQ(wahl[k], (RundenWahl{n, 30.0 * static_cast<double>(n), n == 4, n <= 10})) << n;
    }

    // 32 beats in 2 s would be 960 BPM, so the call is refused and the tempo stays.
    a->m->schlaegeJeRundeSetzen(32);
    EXPECT_EQ(a->meldung(),
              "32 Schläge je Runde gehen nicht (Tempo nur 30 bis 300 BPM, oder noch keine Hauptschleife).");
    EXPECT_EQ(a->m->bpm(), 120.0);

    struct Fall { int64_t n; double bpm; std::string meldung; };
    const Fall faelle[] = {
        {6, 180.0, "Hauptschleife: 6 Schläge, Tempo 180 BPM. Kein ganzer 4/4-Takt: die Eins des Metronoms wandert gegen "
                   "den Schleifenanfang."},
        {8, 240.0, "Hauptschleife: 8 Schläge, Tempo 240 BPM."},
    };
    // Both rows run on the same model, so the logged previous tempo is 120 for the first and 180
    // for the second. The checks after the loop rely on 8 being the last count set.
    for (const Fall& f : faelle) {
        const double vorher = *a->m->bpm();
        const int64_t neu = a->m->taktstrichNeu();
        a->m->schlaegeJeRundeSetzen(f.n);
        EXPECT_EQ(a->meldung(), f.meldung);
        EXPECT_EQ(a->m->bpm(), f.bpm);
        EXPECT_TRUE(a->protokolliert("Schläge je Runde: " + std::to_string(f.n) + ", Tempo " + formatiert(f.bpm) +
                                     " BPM, vorher " + formatiert(vorher)));
        EXPECT_EQ(a->m->taktstrichNeu(), neu + 1);
    }
    EXPECT_FALSE(a->m->spur(0).taktstriche) << "four own lines no longer fit eight beats";
    EXPECT_TRUE(a->m->spur(0).strichAnzeige.empty());
    EXPECT_EQ(a->m->spur(1).strichAnzeige.size(), 8u) << "the sliced track is sliced again at its new beat count";
    EXPECT_EQ(inhalt(*a, 0), w) << "beats per round never touches samples";
}
