#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Videoantrieb.h"

using Griff = Videoantrieb::Griff;

TEST(Videoantrieb, OhneGriffFolgtDemTon) {
    Videoantrieb v;
    EXPECT_DOUBLE_EQ(v.schritt(10.0, 0.3, 0.5), 0.3);  // first step: no motion
    v.greifen(Griff::video, 0.5);
    v.hand(0.2);
    v.schritt(10.1, 0.3, 0.5);
    v.greifen(Griff::beide, 0.5);
    v.loslassen(10.2);
    ASSERT_DOUBLE_EQ(v.versatz(), 0.2);
    struct Fall {
        double ton;
        double video;
    };
    for (const Fall f : {Fall{0.5, 0.7}, Fall{0.9, 0.1}, Fall{0.0, 0.2}, Fall{0.79, 0.99}})
        EXPECT_NEAR(v.schritt(11.0, f.ton, 0.5), f.video, 1e-12) << f.ton;
}

TEST(Videoantrieb, TonphaseUeberDasSchleifenende) {
    // Held video platter: the offset takes the audio motion back out.
    Videoantrieb v;
    v.greifen(Griff::video, 1.0);
    v.schritt(0.0, 0.98, 1.0);
    v.schritt(0.02, 0.02, 1.0);
    EXPECT_NEAR(v.versatz(), -0.04, 1e-12);  // +0.04 of motion, not -0.96
    v.schritt(0.04, 0.97, 1.0);
    EXPECT_NEAR(v.versatz(), 0.01, 1e-12);  // backwards over the end: -0.05
}

TEST(Videoantrieb, GehaltenesVideoStehtUndFolgtDerHand) {
    Videoantrieb v;
    v.schritt(0.0, 0.1, 0.5);
    v.greifen(Griff::video, 0.5);
    double ton = 0.1;
    for (int i = 1; i <= 40; ++i) {
        ton = std::fmod(ton + 0.03, 1.0);
        EXPECT_NEAR(v.schritt(i / 60.0, ton, 0.5), 0.1, 1e-9) << i;
    }
    v.hand(0.25);
    v.hand(NAN);
    EXPECT_NEAR(v.schritt(1.0, ton, 0.5), 0.35, 1e-9);
}

TEST(Videoantrieb, LoslassenRastetAufDenSchlagEin) {
    struct Fall {
        double versatz;
        int64_t schlaege;
        double ziel;
        bool rastet;
    };
    const std::vector<Fall> faelle{
        {0.30, 4, 0.25, true},
        {0.25, 4, 0.25, false},
        {0.30, 0, 0.30, false},
        {0.375, 4, 0.5, true},    // halfway rounds away from zero
        {-0.375, 4, -0.5, true},
    };
    for (const auto& f : faelle) {
        Videoantrieb v;
        v.schlaegeSetzen(f.schlaege);
        v.schritt(0.0, 0.0, 0.0);
        v.greifen(Griff::video, 0.0);
        v.hand(f.versatz);
        v.schritt(0.0, 0.0, 0.0);
        v.loslassen(1.0);
        EXPECT_EQ(v.rastetEin(), f.rastet) << f.versatz;
        EXPECT_EQ(v.griff(), Griff::keiner);
        // Quadratic ease-out over 0.35 s: three quarters of the way at half time.
        v.schritt(1.0 + 0.175, 0.0, 0.0);
        EXPECT_NEAR(v.versatz(), f.versatz + (f.ziel - f.versatz) * 0.75, 1e-9) << f.versatz;
        v.schritt(1.0 + 0.4, 0.0, 0.0);
        EXPECT_NEAR(v.versatz(), f.ziel, 1e-12) << f.versatz;
        EXPECT_FALSE(v.rastetEin());
    }
}

TEST(Videoantrieb, TonGreifenHaeltDasBildAufNennTempo) {
    // Audio runs at 0.5 phase/s; the player scratches the sound platter.
    Videoantrieb v;
    v.schlaegeSetzen(4);
    v.schritt(0.0, 0.0, 0.5);
    v.greifen(Griff::ton, 0.5);
    const double dt = 1.0 / 60.0;
    double t = 0.0, ton = 0.0;
    // Scratch: the sound stands still, then jerks backwards.
    for (int i = 0; i < 30; ++i) {
        t += dt;
        if (i > 20) ton = std::fmod(ton - 0.01 + 1.0, 1.0);
        const double bild = v.schritt(t, ton, 0.0);
        EXPECT_NEAR(bild, std::fmod(t * 0.5, 1.0), 1e-9) << i;
    }
    v.loslassen(t);
    EXPECT_TRUE(v.rastetEin());
    // Run-out: the sound still crawls at 0.3 phase/s, the picture keeps nominal speed.
    const double versatzVorher = v.versatz();
    t += dt;
    ton += 0.3 * dt;
    const double bild = v.schritt(t, ton, 0.3);
    EXPECT_NEAR(bild, std::fmod((t * 0.5), 1.0), 1e-9);
    EXPECT_NEAR(v.versatz() - versatzVorher, 0.2 * dt, 1e-9);
    // Back within 3 %: the run-out ends and the offset eases onto a beat.
    t += dt;
    ton += 0.49 * dt;
    v.schritt(t, ton, 0.49);
    const double start = v.versatz();
    for (int i = 0; i < 30; ++i) {
        t += dt;
        ton += 0.5 * dt;
        v.schritt(t, ton, 0.5);
    }
    EXPECT_FALSE(v.rastetEin());
    EXPECT_NEAR(v.versatz(), Videoantrieb::ziel(start, 4), 1e-12);
    EXPECT_NEAR(std::fmod(v.versatz() * 4.0 + 100.0, 1.0), 0.0, 1e-9);
}

TEST(Videoantrieb, NachlaufEndetSpaetestensNach1_2Sekunden) {
    Videoantrieb v;
    v.schlaegeSetzen(4);
    v.schritt(0.0, 0.0, 0.5);
    v.greifen(Griff::ton, 0.5);
    v.loslassen(0.0);
    // The sound never comes back up to speed; the picture runs on nominally.
    for (int i = 1; i <= 12; ++i) {
        v.schritt(i / 10.0, 0.0, 0.0);
        ASSERT_TRUE(v.rastetEin()) << i;
        ASSERT_NEAR(v.versatz(), 0.05 * i, 1e-12) << i;
    }
    // Past 1.2 s the run-out ends without advancing, and 0.6 eases to the beat at 0.5.
    v.schritt(1.3, 0.0, 0.0);
    EXPECT_NEAR(v.versatz(), 0.6, 1e-12);
    EXPECT_TRUE(v.rastetEin());
    v.schritt(1.3 + 0.4, 0.0, 0.0);
    EXPECT_NEAR(v.versatz(), 0.5, 1e-12);
    EXPECT_FALSE(v.rastetEin());
}

TEST(Videoantrieb, ZeitschrittBegrenzt) {
    struct Fall {
        const char* was;
        double zweiteZeit;
        double versatz;
    };
    const std::vector<Fall> faelle{
        {"Pause von 2 s", 12.0, 0.25 * 0.5},
        {"normaler Schritt", 10.1, 0.1 * 0.5},
        {"Uhr rueckwaerts", 9.0, 0.0},
        {"keine Zahl", NAN, 0.0},
        {"unendlich", INFINITY, 0.25 * 0.5},
    };
    for (const auto& f : faelle) {
        Videoantrieb v;
        v.schritt(10.0, 0.0, 0.5);
        v.greifen(Griff::ton, 0.5);
        v.schritt(f.zweiteZeit, 0.0, 0.0);
        EXPECT_NEAR(v.versatz(), f.versatz, 1e-12) << f.was;
    }
}

TEST(Videoantrieb, GleichheitUndZuruecksetzen) {
    Videoantrieb a, b;
    a.greifen(Griff::video, 1.0);
    b.greifen(Griff::video, 1.0);
    a.hand(0.3);
    EXPECT_EQ(a, b);  // the pending hand movement is not compared
    a.schritt(0.0, 0.0, 1.0);
    EXPECT_FALSE(a == b);

    a.schlaegeSetzen(4);
    a.loslassen(0.0);
    ASSERT_TRUE(a.rastetEin());
    a.zuruecksetzen();
    EXPECT_EQ(a.versatz(), 0.0);
    EXPECT_EQ(a.griff(), Griff::keiner);
    EXPECT_FALSE(a.rastetEin());
    EXPECT_EQ(a.schlaege(), 4);
}

TEST(Videoantrieb, ErgebnisBleibtImBereich) {
    Videoantrieb v;
    v.greifen(Griff::ton, NAN);
    for (double ton : {0.5, double(NAN), -1e-18, 0.999999999999, double(INFINITY)}) {
        const double p = v.schritt(1.0, ton, 0.0);
        EXPECT_TRUE(p >= 0.0 && p < 1.0) << ton << " -> " << p;
    }
}
