// Tempo operations: the tempo text, setting with its range and the
// reference limits, tapping, listening, metronome, sync, back to the
// reference tempo.

#include <gtest/gtest.h>

#include <cmath>

#include "Einstellungen.h"
#include "ModellHilfen.h"

using modell::Aufbau;

namespace {

// Drives the tempo operations of a started model and checks what each leaves behind: the model's
// tempo, the engine's tempo, the status line and the log. The tests build their own Aufbau, so the
// stored settings are the only state they share, and these are cleared before and after each test.
// Time passes only through spielen(), which makes tapping independent of the real clock. Cases
// that need a reference tempo go through schleifeMitTempo() first, because the limits and the way
// back depend on it.
class AppModellTempoTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

// A playing loop recorded at `tempo`, which the group takes as its
// reference tempo.
void schleifeMitTempo(Aufbau& a, double tempo) {
    // The order counts: the loop must exist before it is given a tempo, and tick() then brings the
    // reference into the model. ASSERT_EQ leaves only this helper when it fails, not the calling
    // test.
    a.m->tonmaschine().laden(0, modell::rauschen(48000), false);
    a.m->tonmaschine().tempoAusSchleife(tempo);
    a.m->tick();
    ASSERT_EQ(a.m->referenzTempo(), tempo);
}

}  // namespace

TEST(Tempotext, Formatiert) {
    // Whole numbers lose the decimal, others keep one. The choice falls on the value before
    // rounding: 99.96 is not whole, so it rounds to "100.0" and not to "100".
    const struct {
        double wert;
        const char* text;
    } faelle[] = {{120.0, "120"}, {123.45, "123.5"}, {99.96, "100.0"}, {30.0, "30"}, {87.5, "87.5"}, {-3.0, "-3"}};
    for (const auto& f : faelle) EXPECT_EQ(formatiert(f.wert), f.text) << f.wert;
}

TEST_F(AppModellTempoTest, BpmSetzenNurImBereich) {
    // Both ends, 30 and 300, belong to the range. NaN compares false with everything, so a check
    // written as "below 30 or above 300" would let it through.
    const struct {
        double bpm;
        std::optional<double> gesetzt;
    } faelle[] = {{29.9, std::nullopt}, {300.1, std::nullopt}, {std::nan(""), std::nullopt},
                  {30.0, 30.0},         {300.0, 300.0},        {123.4, 123.4}};
    for (const auto& f : faelle) {
        // A new setup for each case, so that an empty result means the tempo was refused and not
        // that an earlier one was kept.
        auto a = modell::gestartet();
        a->m->bpmSetzen(f.bpm, "Feld");
        EXPECT_EQ(a->m->bpm(), f.gesetzt) << f.bpm;
        EXPECT_EQ(a->m->tonmaschine().tempo(), f.gesetzt) << f.bpm;
        // rfind with position 0 asks whether the last line begins with "Tempo ". The size check
        // comes first because back() on an empty log is undefined.
        EXPECT_EQ(a->protokoll.size() > 0 && a->protokoll.back().rfind("Tempo ", 0) == 0, f.gesetzt.has_value());
    }
    auto a = modell::gestartet();
    a->m->bpmSetzen(100.0, "Feld");
    a->m->bpmSetzen(120.0, "Schieber");
    // The dash stands for "no tempo before". The second line must carry the 100 that the first
    // call set, and the name in brackets is the caller's second argument.
    EXPECT_TRUE(a->protokolliert("Tempo 100 BPM (Feld), vorher —"));
    EXPECT_TRUE(a->protokolliert("Tempo 120 BPM (Schieber), vorher 100"));
    EXPECT_FALSE(a->m->tempoIstVorgabe());
}

// Against a reference tempo the tempo is held to a quarter to four times
// it - but never outside 30 ... 300: a limit there is refused silently.
TEST_F(AppModellTempoTest, BpmSetzenGegenDieAusgangslage) {
    // For a reference of 100 the quarter and the fourfold are 25 and 400. 450 would be held to 400
    // and 20 to 25, both outside 30 to 300, so nothing changes. For 60 the upper limit is 240, so
    // 280 becomes 240; for 200 the lower limit is 50, so 40 becomes 50.
    const struct {
        double referenz, bpm;
        std::optional<double> gesetzt;  // nothing: unchanged
        // An empty text is an expectation too: the status line must stay empty, both for a refusal
        // and for a tempo taken as it is.
        const char* meldung;
    } faelle[] = {
        {100.0, 450.0, std::nullopt, ""},
        {100.0, 20.0, std::nullopt, ""},
        {100.0, 250.0, 250.0, ""},
        {60.0, 280.0, 240.0,
         "Tempo 280 BPM geht nicht: die Teller laufen höchstens ¼× bis 4× ihrer Ausgangslage (15–240 BPM). Gesetzt: 240 BPM."},
        {200.0, 40.0, 50.0,
         "Tempo 40 BPM geht nicht: die Teller laufen höchstens ¼× bis 4× ihrer Ausgangslage (50–800 BPM). Gesetzt: 50 BPM."},
        {7.7, 100.0, 4.0 * 7.7,
         "Tempo 100 BPM geht nicht: die Teller laufen höchstens ¼× bis 4× ihrer Ausgangslage (1.9–30.8 BPM). Gesetzt: 30.8 BPM."},
        {7.4, 100.0, std::nullopt, ""},  // 4x is 29.6, outside the tempo range: refused
    };
    for (const auto& f : faelle) {
        auto a = modell::gestartet();
        schleifeMitTempo(*a, f.referenz);
        // Read after the loop has set its reference, since a refused tempo must leave exactly this
        // value.
        const std::optional<double> vorher = a->m->bpm();
        // Clears whatever loading the loop may have reported, so the text compared below comes
        // from bpmSetzen() alone.
        a->m->meldungSetzen({});
        a->m->bpmSetzen(f.bpm, "Feld");
        EXPECT_EQ(a->m->bpm(), f.gesetzt ? f.gesetzt : vorher) << f.referenz << " " << f.bpm;
        EXPECT_EQ(a->meldung(), f.meldung) << f.referenz << " " << f.bpm;
        // The second condition looks at the first character, so it holds only for rows with a
        // message, the limited ones. The row 100/250 sets its tempo without one and skips this
        // block.
        if (f.gesetzt && *f.meldung) {
            EXPECT_TRUE(a->protokolliert("Tempo " + formatiert(f.bpm) + " BPM (Feld) ausserhalb ¼…4× von " +
                                         formatiert(f.referenz) + ", begrenzt auf " + formatiert(*f.gesetzt)));
            EXPECT_EQ(a->m->tonmaschine().tempo(), f.gesetzt);
        }
    }
}

TEST_F(AppModellTempoTest, TippenGibtDasTempo) {
    // Both rates are tried because the taps are timed in frames: half a second is 22050 frames at
    // one and 24000 at the other, and both must give 120.
    for (const double rate : {44100.0, 48000.0}) {
        auto a = modell::gestartet(rate);
        const auto halbeSekunde = static_cast<int64_t>(rate / 2);
        // The check runs before each tap, so on the last round two taps have been made and the
        // tempo must still be missing. The third tap, one second after the first, sets it: 60 /
        // 0.5 s = 120.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(a->m->bpm().has_value()) << "two taps are not enough";
            a->m->tippen();
            a->spielen(halbeSekunde);
        }
        ASSERT_TRUE(a->m->bpm().has_value()) << rate;
        EXPECT_EQ(*a->m->bpm(), 120.0) << rate;
        EXPECT_EQ(a->m->einsaetzeGezaehlt(), 3);
        EXPECT_TRUE(a->protokolliert("Tempo 120 BPM (Tap, 3 Einsätze), vorher —")) << rate;
        // A pause of 3 s starts a new tapping: one tap sets nothing.
        a->spielen(static_cast<int64_t>(3 * rate) - halbeSekunde);
        // The loop above already played half a second after its last tap, so the 2.5 s just played
        // complete the pause of 3 s.
        a->m->tippen();
        // Still the one line from the first tapping.
        EXPECT_EQ(a->zaehle("Tempo "), 1);
        a->spielen(static_cast<int64_t>(0.4 * rate));
        a->m->tippen();
        a->spielen(static_cast<int64_t>(0.4 * rate));
        a->m->tippen();
        // 60 / 0.4 s = 150. Taps from before the pause would pull the value away from that.
        EXPECT_EQ(*a->m->bpm(), 150.0) << "three new taps 0.4 s apart";
    }
}

TEST_F(AppModellTempoTest, HoerenBrauchtDasMikrofon) {
    auto ohne = modell::gestartet(48000.0, {{"VINDORA_OHNE_MIKRO", "1"}});
    ohne->m->hoeren(true);
    // A refused request leaves the switch off, and the log check below makes sure it is not
    // recorded as switched on.
    EXPECT_FALSE(ohne->m->hoeren());
    EXPECT_EQ(ohne->meldung(), "Schnalzen hören braucht das Mikrofon.");
    EXPECT_EQ(ohne->zaehle("Hören"), 0);

    auto a = modell::gestartet();
    a->m->hoeren(true);
    EXPECT_TRUE(a->m->hoeren());
    EXPECT_EQ(a->meldung(), "Hört zu: 3 bis 8 Mal schnalzen oder klatschen.");
    EXPECT_TRUE(a->protokolliert("Hören an"));
    a->m->hoeren(false);
    // Switching off also takes the prompt out of the status line.
    EXPECT_EQ(a->meldung(), "");
    EXPECT_TRUE(a->protokolliert("Hören aus"));
}

TEST_F(AppModellTempoTest, MetronomBrauchtEinTempo) {
    auto a = modell::gestartet();
    a->m->metronom(true);
    EXPECT_FALSE(a->m->metronomAn());
    EXPECT_EQ(a->meldung(), "Zuerst ein Tempo: schnalzen (Hören an) oder Leertaste tippen.");
    // Switching off needs no tempo and is logged even though the metronome never came on.
    a->m->metronom(false);
    EXPECT_TRUE(a->protokolliert("Metronom aus"));
    a->m->bpmSetzen(90.0, "Feld");
    a->m->metronom(true);
    EXPECT_TRUE(a->m->metronomAn());
    // Asks the engine's own Metronom, since the model's flag alone would not prove that anything
    // sounds.
    EXPECT_TRUE(a->m->tonmaschine().gesperrt([](Schleifenverbund&, Metronom& m) { return m.an(); }));
}

TEST_F(AppModellTempoTest, SyncNenntDieTeller) {
    auto a = modell::gestartet();
    // The missing tempo is reported before the missing decks: nothing plays here either, yet the
    // message speaks of the tempo.
    a->m->allesInDenTakt();
    EXPECT_EQ(a->meldung(), "Sync braucht ein Tempo (Tap, BPM-Feld oder eine Platte).");
    a->m->bpmSetzen(120.0, "Feld");
    a->m->allesInDenTakt();
    EXPECT_EQ(a->meldung(), "Sync: Kein Teller läuft.");
    EXPECT_TRUE(a->protokolliert("Sync: Spuren "));
    for (const int64_t i : {0, 2}) a->m->tonmaschine().laden(i, modell::rauschen(48000), false);
    // The model learns of the loaded loops only in tick(); without it the tracks would still count
    // as empty.
    a->m->tick();
    // One track is put off by its tempo factor and the other by its record factor. Sync must bring
    // both back to 1.0.
    a->m->tempoFaktor(2, 1.1);
    a->m->plattenFaktor(0, 1.35);
    a->m->allesInDenTakt();
    // Tracks are counted from 0 in the code and from 1 in the texts, so 0 and 2 read as 1 and 3.
    EXPECT_EQ(a->meldung(), "Sync: Teller 1, 3 springen auf der nächsten Eins in den Takt.");
    EXPECT_TRUE(a->protokolliert("Sync: Spuren 1, 3"));
    EXPECT_EQ(a->m->spur(2).tempoFaktor, 1.0);
    EXPECT_EQ(a->m->spur(0).platte, 1.0);
}

TEST_F(AppModellTempoTest, ZurueckZurAusgangslage) {
    auto a = modell::gestartet();
    a->m->bpmSetzen(120.0, "Feld");
    a->m->zurAusgangslage();
    EXPECT_EQ(a->m->bpm(), 120.0) << "no reference tempo: nothing";
    schleifeMitTempo(*a, 100.0);
    // 130 lies within both limits for a reference of 100, so it is set unchanged and the way back
    // has something to undo.
    a->m->bpmSetzen(130.0, "Feld");
    a->m->zurAusgangslage();
    EXPECT_EQ(a->m->bpm(), 100.0);
    EXPECT_EQ(a->meldung(), "Tempo zurück auf 100 BPM.");
    EXPECT_TRUE(a->protokolliert("Zurück zur Ausgangslage: 100 BPM"));
}

TEST_F(AppModellTempoTest, StarttempoIstNurVorgabe) {
    auto a = modell::gestartet();
    // The source name "Start" is what makes the tempo provisional; the same call with "Feld"
    // further down ends that.
    a->m->bpmSetzen(140.0, "Start");
    EXPECT_TRUE(a->m->tempoIstVorgabe());
    // The group keeps a flag of its own beside the model's, and the two can differ, as the next
    // step shows.
    EXPECT_TRUE(a->m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) { return v.tempoNurVorgabe(); }));
    Einstellungen::tempoAusSchleife.schreiben(false);
    a->m->bpmSetzen(141.0, "Start");
    EXPECT_FALSE(a->m->tonmaschine().gesperrt([](Schleifenverbund& v, Metronom&) { return v.tempoNurVorgabe(); }))
        << "without the setting a start tempo is not provisional in the group";
    a->m->bpmSetzen(100.0, "Feld");
    EXPECT_FALSE(a->m->tempoIstVorgabe());
}
