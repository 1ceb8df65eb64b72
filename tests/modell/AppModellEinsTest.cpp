// Downbeat and content rotation through the model on the offline engine:
// seamless alone, a jump against another clock, the undo, the needle, and
// a sheet whose copy is older than the loop.

#include <gtest/gtest.h>

#include "Schlagraster.h"
#include "SchlagHilfen.h"
#include "Zahlen.h"

using schlag::inhalt;
using schlag::spielt;

namespace {

// Makes another bar line the downbeat of a playing loop by rotating its samples, and checks where
// the needle lands, what is reported and what the undo restores. The loop has one late beat, so a
// detected line and the even grid disagree by 100 samples and a mix-up of the two shows. A line is
// chosen by index, by an older copy of the bar line data, or by the needle position, remembered or
// current. The clock for the remembered needle is moved by hand, apart from the audio played.
class AppModellEinsTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

constexpr int64_t kLaenge = 96000;  // 2 s at 48 kHz: 8 beats at 240 BPM

// Eight beats; the third one 100 samples late, so its bar line is not
// where an even grid would put it.
std::vector<float> achtSchlaege() {
    return Testsignal::klicks(kLaenge, {0, 12000, 24100, 36000, 48000, 60000, 72000, 84000});
}

// Sets the tempo before the loop, so 96000 samples count as eight beats. Playing 5000 samples
// moves the needle off the start, so a rotation that wrongly resets it to 0 is noticed.
std::unique_ptr<modell::Aufbau> appModellEinsTestMitSchleife(bool autoslice) {
    auto a = schlag::gestartet();
    a->m->bpmSetzen(240.0, "Feld");
    spielt(*a, 0, achtSchlaege());
    if (autoslice) a->m->autosliceSetzen(0, true);
    a->spielen(5000);
    return a;
}

}  // namespace

TEST_F(AppModellEinsTest, DrehenNahtlosOderMitSprungUndZurueck) {
    struct Fall {
        const char* was;
        bool autoslice;
        bool andereUhr;  // a longer loop plays on track 1 and is the clock
        bool pause;
        bool nahtlos;
        // Expected needle shift in samples. In a seamless rotation the needle moves back along
        // with the content, so what is heard runs on; in a jump it stays put and the content
        // changes beneath it.
        double stellungUm;
    };
    // The samples are rotated by 24100 in all four rows. With slices the needle moves by 24000,
    // because sliced playback puts the third beat on the even grid at 2 * 12000.
    const Fall faelle[] = {
        {"alone, with slices: the even grid moves", true, false, false, true, -24000.0},
        {"alone, without slices: the line moves", false, false, false, true, -24100.0},
        {"another clock: the content jumps", true, true, false, false, 0.0},
        {"paused: never seamless", false, false, true, false, 0.0},
    };
    for (const Fall& f : faelle) {
        auto a = appModellEinsTestMitSchleife(f.autoslice);
        if (f.andereUhr) {
            // Loaded straight into the engine, past the model's own calls, so a tick follows
            // before the model is asked for anything.
            a->m->tonmaschine().laden(1, modell::rauschen(150000), false);
            a->m->tick();
        }
        if (f.pause) a->m->klick(0);
        const std::vector<float> vorher = inhalt(*a, 0);
        // Nothing is played between here and the checks, so a change in position can come only
        // from the rotation or the undo.
        const double stellung = a->m->tonmaschine().stellung(0);
        const int64_t neu = a->m->taktstrichNeu();
        const auto d = a->m->taktstrichDaten(0);
        ASSERT_TRUE(d) << f.was;
        // The late beat has to be found at 24100 and not at the grid's 24000. Every number below
        // builds on it.
        ASSERT_EQ(d->striche[2], 24100) << f.was;

        // The index counts from 0, so 2 is the line shown as 1.3. No older copy of the bar line
        // data is passed.
        const auto r = a->m->einsSetzen(0, 2, std::nullopt);
        ASSERT_TRUE(r) << f.was;
        EXPECT_EQ(r->nahtlos, f.nahtlos) << f.was;
        EXPECT_EQ(inhalt(*a, 0), Schlaganalyse::drehen(vorher, 24100)) << f.was;
        // The shift can go below zero, so it wraps: a needle at 5000 moved by -24100 lands on
        // 76900.
        EXPECT_DOUBLE_EQ(a->m->tonmaschine().stellung(0), Zahl::modulo(stellung + f.stellungUm, double(kLaenge))) << f.was;
        EXPECT_EQ(a->meldung(), f.nahtlos ? "Spur 1: Strich 1.3 ist jetzt die Eins, das Metronom folgt."
                                          : "Spur 1: Strich 1.3 ist jetzt die Eins und springt auf die Eins des Takts.")
            << f.was;
        // The text searched for stops before the lock's value, so that value is not checked here.
        EXPECT_EQ(a->zaehle(std::string("Eins Spur 1: Strich 1.3 (24100 Werte), ") +
                            (f.nahtlos ? "nahtlos, Metronom folgt, Schloss " : "Inhalt springt auf die Eins, Schloss ")),
                  1)
            << f.was;
        EXPECT_EQ(a->m->taktstrichNeu(), neu + 1) << f.was;
        // Rotating must neither drop an existing slice plan nor create one.
        EXPECT_EQ(a->m->tonmaschine().schnittplanAnzahl(0).has_value(), f.autoslice) << f.was;
        EXPECT_EQ(a->m->rueckgaengigText().toStdString(), "Eins Spur 1 widerrufen") << f.was;

        a->m->widerrufen();
        EXPECT_EQ(inhalt(*a, 0), vorher) << f.was << ": bit for bit";
        EXPECT_DOUBLE_EQ(a->m->tonmaschine().stellung(0), Zahl::modulo(stellung, double(kLaenge))) << f.was;
        EXPECT_EQ(a->meldung(), "Spur 1: Eins zurückgenommen.") << f.was;
        EXPECT_TRUE(a->protokolliert("Eins Spur 1 widerrufen")) << f.was;
        EXPECT_EQ(a->m->taktstrichNeu(), neu + 2) << f.was;
        // The undo uses up its step, and with it gone there is nothing left to take back.
        EXPECT_FALSE(a->m->letzterSchritt()) << f.was;
    }
}

// Requests that change nothing must leave samples and undo alone. Only some of them are answered
// with a message.
TEST_F(AppModellEinsTest, NichtsZuTun) {
    auto a = appModellEinsTestMitSchleife(false);
    const std::vector<float> vorher = inhalt(*a, 0);
    EXPECT_FALSE(a->m->einsSetzen(0, 0, std::nullopt));
    EXPECT_EQ(a->meldung(), "Spur 1: Strich 1.1 ist schon die Eins.");
    a->m->meldungSetzen(QStringLiteral("alt"));
    EXPECT_FALSE(a->m->einsSetzen(0, 8, std::nullopt));
    EXPECT_FALSE(a->m->einsSetzen(0, -1, std::nullopt));
    EXPECT_EQ(a->meldung(), "alt");
    EXPECT_EQ(inhalt(*a, 0), vorher);
    EXPECT_FALSE(a->m->letzterSchritt());

    // Track 2 was never loaded, so there is no line for the needle to find.
    a->m->einsAnDieNadel(2);
    EXPECT_EQ(a->meldung(), "Eins an die Nadel braucht eine Spur mit Inhalt und ein Tempo.");
}

TEST_F(AppModellEinsTest, AlteKopieDesBlattsVerliertKeinenOverdub) {
    auto a = appModellEinsTestMitSchleife(false);
    const auto blatt = a->m->taktstrichDaten(0);  // the sheet opens with this copy
    ASSERT_TRUE(blatt);

    // Meanwhile something is played onto the loop.
    a->m->overdub(0);
    a->m->tick();
    // The input is mixed into the loop only while the overdub is on, between the two switching
    // calls.
    a->spielenMitEingang(modell::rauschen(8192, 11, 0.3f));
    a->m->overdub(0);
    a->m->tick();
    const std::vector<float> jetzt = inhalt(*a, 0);
    // Guards the test itself: without a real difference, rotating the stale copy would pass
    // unnoticed.
    ASSERT_NE(jetzt, blatt->werte);
    // Lines are read again because the added noise may shift where they are found.
    const auto frisch = a->m->taktstrichDaten(0);

    ASSERT_TRUE(a->m->einsSetzen(0, 2, blatt));
    EXPECT_EQ(inhalt(*a, 0), Schlaganalyse::drehen(jetzt, frisch->striche[2])) << "the overdub is rotated with the loop";
    a->m->widerrufen();
    EXPECT_EQ(inhalt(*a, 0), jetzt);
}

TEST_F(AppModellEinsTest, NadelGemerktOderJetzt) {
    struct Fall {
        double spaeter;  // seconds since the context click
        const char* strich;
    };
    // Remembered near line 3 (36000); half a second later the needle is near line 5.
    const Fall faelle[] = {{29.0, "1.4"}, {31.0, "2.2"}};
    for (const Fall& f : faelle) {
        auto a = appModellEinsTestMitSchleife(false);
        const double p = a->m->tonmaschine().stellung(0);
        // Brings the needle to about 37000, wherever the setup left it. The nearest line is 36000,
        // index 3, shown as 1.4.
        a->spielen(static_cast<int64_t>(37000 - p));
        a->m->nadelMerken(0);
        // 24000 samples later the needle is near 61000, closest to 60000: index 5, the second beat
        // of the second bar, 2.2.
        a->spielen(24000);
        a->m->tick();
        // Only the clock moves, not the needle. After 29 s the remembered position still counts,
        // after 31 s the current one is used.
        a->zeit += f.spaeter;
        a->m->einsAnDieNadel(0);
        EXPECT_EQ(a->meldung(), std::string("Spur 1: Strich ") + f.strich + " ist jetzt die Eins, das Metronom folgt.")
            << f.spaeter;
    }
}
