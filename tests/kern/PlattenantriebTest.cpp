/*
 * Checks how the rate of a record follows motor, hand and tricks. The first tests drive a
 * Plattenantrieb alone, where each call of naechste moves the rate on by one sample. The later
 * ones drive a whole Schleifenspur, whose naechsterWert also advances the position, the trick and
 * its level. A brake ends standing still, a backspin ends waiting for the downbeat, and meanwhile
 * a shadow position runs on at the target rate so that einsetzen can re-enter where the loop would
 * have been.
 */
#include "Plattenantrieb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Schleifenspur.h"

namespace {

constexpr double kRaten[] = {48000.0, 44100.0};

using Art = Kunststueck::Art;

// A playing track of `sekunden` of constant 0.5 at rate 1.
struct Spur {
    explicit Spur(double rate, double sekunden = 4.0) : s(0, rate, 8.0) {
        // The default of four seconds is 192000 samples at 48000 Hz. With constant content a
        // change in the output comes from the level, wherever the record stands.
        s.setzeInhalt(std::vector<float>(static_cast<size_t>(sekunden * rate), 0.5f));
    }
    Schleifenspur s;
};

}  // namespace

TEST(Plattenantrieb, MotorErreichtNachDerAnlaufzeitEinsMinusEinsDurchE) {
    for (const double rate : kRaten) {
        Plattenantrieb a(rate);
        a.sollRateSetzen(1.0);
        a.ausStandAnlaufen();
        const int64_t n = static_cast<int64_t>(std::llround(0.35 * rate));  // 16800 at 48 kHz
        double r = 0.0;
        for (int64_t i = 0; i < n; ++i) r = a.naechste();
        // The rate nears its target exponentially with a time constant of 0.35 s, so after that
        // time it has covered about 63 % of the way.
        EXPECT_NEAR(r, 1.0 - std::exp(-1.0), 1e-4) << rate;
        EXPECT_TRUE(a.anlaufNachHand());  // not yet within 2 %
        // Five time constants in all leave a gap of about 0.7 %, inside the 2 % at which the
        // run-up ends.
        for (int64_t i = 0; i < 4 * n; ++i) a.naechste();
        EXPECT_FALSE(a.anlaufNachHand());
        EXPECT_TRUE(a.ruhig());
    }
}

TEST(Plattenantrieb, SollSetzenNimmtEineDrehendePlatteSofortMit) {
    Plattenantrieb a(48000.0);
    a.starten();
    a.sollSetzen(1.5);
    EXPECT_EQ(a.istRate(), 1.5);

    Plattenantrieb stehend(48000.0);
    stehend.sollSetzen(1.5);
    // A standing record only takes note of the target; its rate moves with the next sample.
    EXPECT_EQ(stehend.istRate(), 0.0);
    EXPECT_GT(stehend.naechste(), 0.0);

    // With run-up the turning record glides.
    a.sollMitAnlauf(1.0);
    EXPECT_EQ(a.istRate(), 1.5);
    EXPECT_TRUE(a.anlaufNachHand());
    EXPECT_LT(a.naechste(), 1.5);
}

TEST(Plattenantrieb, HandRatenWerdenBegrenzt) {
    struct Fall {
        double eingabe, ziel;
    };
    // Hand rates are limited to 8 in both directions; values inside pass unchanged.
    for (const Fall f : {Fall{20.0, 8.0}, Fall{-20.0, -8.0}, Fall{3.0, 3.0}, Fall{-0.5, -0.5}}) {
        Plattenantrieb a(48000.0);
        a.hand(f.eingabe);
        EXPECT_EQ(a.handZiel(), f.ziel);
        EXPECT_TRUE(a.scratch());
    }
}

TEST(Plattenantrieb, RuhendeHandHaeltDiePlatteUndGibtSieSpaeterFrei) {
    for (const double rate : kRaten) {
        Plattenantrieb a(rate);
        a.starten();
        a.hand(1.0);  // taken at the current rate 1
        const int64_t still = static_cast<int64_t>(0.06 * rate);
        double r = 0.0;
        for (int64_t i = 0; i < still; ++i) r = a.naechste();
        EXPECT_NEAR(r, 1.0, 1e-9) << rate;
        // The hand counts as resting within these 50 ms, and the rate then sinks to 0 instead of
        // holding the last input.
        for (int64_t i = 0; i < static_cast<int64_t>(0.05 * rate); ++i) r = a.naechste();
        EXPECT_LT(std::fabs(r), 1e-4) << rate;  // smoothed to 0 with 4 ms

        // After more than a second without input the motor takes over in the same sample.
        while (a.seitHand() < static_cast<int64_t>(rate)) a.naechste();
        // Exactly at the limit the hand still holds; the next sample goes over it.
        EXPECT_TRUE(a.scratch());
        const double vorher = a.istRate();
        r = a.naechste();
        EXPECT_FALSE(a.scratch());
        EXPECT_TRUE(a.anlaufNachHand());
        // One motor step closes 1 / (0.35 * rate) of the gap to the target, one part in 16800 at
        // 48000 Hz.
        EXPECT_DOUBLE_EQ(r, vorher + (1.0 - vorher) / (0.35 * rate));
    }
}

TEST(Plattenantrieb, LoslassenUebergibtAnDenMotor) {
    Plattenantrieb a(48000.0);
    a.starten();
    a.hand(-3.0);
    // 2000 samples are about 42 ms: enough for the smoothing to reach the hand's rate, but less
    // than the 60 ms for which an idle hand kept its rate in the test above.
    for (int i = 0; i < 2000; ++i) a.naechste();
    EXPECT_LT(a.istRate(), -2.9);
    a.loslassen();
    EXPECT_TRUE(a.anlaufNachHand());
    const double r = a.naechste();
    EXPECT_GT(r, a.handRate());  // pulled towards the target from the hand's rate
    a.stopp();
    EXPECT_EQ(a.istRate(), 0.0);
    EXPECT_FALSE(a.anlaufNachHand());
}

TEST(Kunststueck, Gleichheit) {
    EXPECT_EQ(Kunststueck::bremsen(1.0, 5, 9), Kunststueck::bremsen(1.0, 5, 9));
    EXPECT_NE(Kunststueck::bremsen(1.0, 5, 9), Kunststueck::bremsen(1.0, 4, 9));
    // The kind alone must tell two tricks apart, even when their sample counts agree.
    EXPECT_NE(Kunststueck::backspin(5, 9), Kunststueck::bremsen(0.0, 5, 9));
    EXPECT_EQ(Kunststueck::steht(), Kunststueck::steht());
    EXPECT_NE(Kunststueck::steht(), Kunststueck::wartetEins());
}

TEST(Kunststueck, BremseLaeuftLinearAusUndStehtDann) {
    for (const double rate : kRaten) {
        Spur t(rate);
        Schleifenspur& s = t.s;
        s.naechsterWert();
        s.bremsen(1.0);
        const int64_t n = static_cast<int64_t>(rate);
        ASSERT_EQ(s.kunststueck(), Kunststueck::bremsen(1.0, n, n));
        double letzteRate = 0.0;
        for (int64_t k = 0; k < n; ++k) {
            ASSERT_EQ(s.kunststueck().art, Art::bremsen) << k;
            s.naechsterWert();
            letzteRate = s.antrieb().istRate();
            // The rate drops by 1/n a sample, from 1 at k = 0 to 1/n at the last one. It does not
            // reach 0 while braking; standing is a state of its own.
            ASSERT_DOUBLE_EQ(letzteRate, static_cast<double>(n - k) / static_cast<double>(n)) << k;
            if (k == 3 * n / 4) {
                EXPECT_EQ(s.kunstPegel(), 1.0f) << "level still full at three quarters";
            }
        }
        EXPECT_DOUBLE_EQ(letzteRate, 1.0 / static_cast<double>(n));
        EXPECT_EQ(s.kunststueck(), Kunststueck::steht());
        // A finished brake stands until it is started again; only a backspin goes on by itself to
        // wait for the downbeat.
        EXPECT_FALSE(s.wartetAufEins());
        // Standing, the output fades to silence and the record does not move.
        const double stand = s.stellung();
        float u = 1.0f;
        for (int i = 0; i < static_cast<int>(0.05 * rate); ++i) u = s.naechsterWert();
        EXPECT_LT(std::fabs(u), 1e-6f);
        EXPECT_EQ(s.stellung(), stand);
    }
}

TEST(Kunststueck, BackspinFliegtRueckwaertsUndWartetAufDieEins) {
    for (const double rate : kRaten) {
        Spur t(rate);
        Schleifenspur& s = t.s;
        for (int i = 0; i < 1000; ++i) s.naechsterWert();
        s.backspin(0.6);
        const int64_t n = static_cast<int64_t>(0.6 * rate);
        double tiefste = 0.0;
        int64_t tiefsteBei = -1;
        for (int64_t k = 0; k < n; ++k) {
            s.naechsterWert();
            if (s.antrieb().istRate() < tiefste) {
                tiefste = s.antrieb().istRate();
                tiefsteBei = k;
            }
        }
        EXPECT_NEAR(tiefste, -6.0, 0.01) << rate;
        // The lowest rate comes after 4 % of the trick, near sample 1152 of 28800 at 48000 Hz.
        EXPECT_NEAR(static_cast<double>(tiefsteBei), 0.04 * static_cast<double>(n), 1.0) << rate;
        EXPECT_EQ(s.kunststueck(), Kunststueck::wartetEins());
        EXPECT_TRUE(s.wartetAufEins());

        // Silent (after the 4 ms level smoothing) until the downbeat; the
        // record stands, the shadow kept running at the target rate.
        const int64_t warten = static_cast<int64_t>(0.05 * rate);
        const double stand = s.stellung();
        float u = 1.0f;
        for (int64_t i = 0; i < warten; ++i) u = s.naechsterWert();
        EXPECT_LT(std::fabs(u), 1e-6f);
        EXPECT_EQ(s.stellung(), stand);
        s.einsetzen();
        const double l = static_cast<double>(s.laenge());
        // The shadow counted the 1000 samples before the trick, the trick and the wait: 1000 +
        // 28800 + 2400 = 32200 at 48000 Hz, still inside the loop of 192000.
        EXPECT_EQ(s.stellung(), std::fmod(1000.0 + static_cast<double>(n + warten), l));
        EXPECT_EQ(s.kunststueck(), Kunststueck::keins());
        EXPECT_FALSE(s.wartetAufEins());
        EXPECT_EQ(s.antrieb().istRate(), 1.0);
        // The level comes back with the 4 ms smoothing.
        for (int i = 0; i < static_cast<int>(0.05 * rate); ++i) u = s.naechsterWert();
        EXPECT_FLOAT_EQ(u, 0.5f);
        EXPECT_EQ(s.kunstPegel(), 1.0f);
    }
}

TEST(Kunststueck, WelcheTricksWannStarten) {
    {  // a brake during a backspin does nothing
        Spur t(48000.0);
        t.s.backspin(0.6);
        t.s.bremsen(1.0);
        EXPECT_EQ(t.s.kunststueck().art, Art::backspin);
    }
    {  // nor on a paused track
        Spur t(48000.0);
        t.s.pause();
        t.s.bremsen(1.0);
        t.s.backspin(1.0);
        EXPECT_EQ(t.s.kunststueck(), Kunststueck::keins());
    }
    {  // a backspin replaces a brake and keeps the brake's shadow
        Spur t(48000.0);
        for (int i = 0; i < 300; ++i) t.s.naechsterWert();
        t.s.bremsen(1.0);
        for (int i = 0; i < 200; ++i) t.s.naechsterWert();
        const double schatten = t.s.schatten();
        EXPECT_EQ(schatten, 500.0);  // 300 + 200 at the target rate
        // The braked record has already fallen slightly behind the shadow, so starting the shadow
        // afresh from its position would lose the beat.
        t.s.backspin(0.6);
        EXPECT_EQ(t.s.schatten(), schatten);
        EXPECT_EQ(t.s.kunststueck().art, Art::backspin);
    }
    {  // a slow record still brakes from 0.05
        Spur t(48000.0);
        t.s.antrieb().sollSetzen(0.01);
        t.s.bremsen(0.5);
        EXPECT_EQ(t.s.kunststueck(), Kunststueck::bremsen(0.05, 24000, 24000));
    }
}

TEST(Kunststueck, AnwerfenOhneTaktLaeuftAusDemStandWeiter) {
    Spur t(48000.0);
    Schleifenspur& s = t.s;
    s.bremsen(0.1);
    // The brake lasts 4800 samples, so 6000 are enough to go past its end.
    for (int i = 0; i < 6000; ++i) s.naechsterWert();
    ASSERT_EQ(s.kunststueck(), Kunststueck::steht());
    const double stand = s.stellung();
    s.anwerfen(false);
    EXPECT_EQ(s.kunststueck(), Kunststueck::keins());
    EXPECT_EQ(s.stellung(), stand);
    EXPECT_TRUE(s.antrieb().anlaufNachHand());
    s.naechsterWert();
    // The first motor step only brings the rate to 1/16800, about 0.00006.
    EXPECT_LT(s.stellung() - stand, 0.001);  // no jump; glides up
    for (int i = 0; i < 48000; ++i) s.naechsterWert();
    // One second is nearly three time constants, which puts the rate at about 0.94.
    EXPECT_NEAR(s.antrieb().istRate(), 1.0, 0.1);
}

TEST(Kunststueck, AnwerfenImTaktWartetAufDieEins) {
    Spur t(48000.0);
    Schleifenspur& s = t.s;
    s.anwerfen(true);  // nothing without a brake
    EXPECT_EQ(s.kunststueck(), Kunststueck::keins());
    s.bremsen(1.0);
    // This works while the brake is still running; the record need not have come to a stand.
    s.anwerfen(true);
    EXPECT_EQ(s.kunststueck(), Kunststueck::wartetEins());
    EXPECT_TRUE(s.wartetAufEins());
}

TEST(Kunststueck, SpringenBlendetEinUndSetztNeuAn) {
    Spur t(48000.0);
    Schleifenspur& s = t.s;
    s.springen(-10.0);
    // A negative position counts back from the loop's end: 192000 - 10 = 191990.
    EXPECT_EQ(s.stellung(), static_cast<double>(s.laenge()) - 10.0);
    // The jump sets the fade-in to its full length, which hides the step in the signal.
    EXPECT_EQ(s.slipEinblenden(), s.slipBlende());
    EXPECT_EQ(s.naechsterWert(), 0.0f);  // the fade starts from silence
}
