// The members' CPU side, without GL: what each frame's follower step makes
// of the pass parameters, the schedules of the stroboscope and the stutter,
// the falling meters, the hex rows, the cell grid of the ASCII art and the
// oscilloscope's screen and points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "DmAsciiKunst.h"
#include "DmBeatPuls.h"
#include "DmBeatStotterer.h"
#include "DmBewegungsspur.h"
#include "DmBitcrusher.h"
#include "DmCyberHUD.h"
#include "DmHexStrom.h"
#include "DmOszilloskop.h"
#include "DmSpektrumKrone.h"
#include "DmStroboskop.h"

namespace {

constexpr double kRechnungTestBild = 1.0 / 30.0;

// ---- Common traits ----

TEST(DigitalMusik, NamenGruppeUndOptionen) {
    DmBeatPuls a;
    DmStroboskop b;
    DmBitcrusher c;
    DmSpektrumKrone d;
    DmCyberHUD e;
    DmAsciiKunst f;
    DmHexStrom g;
    DmBeatStotterer h;
    DmBewegungsspur i;
    DmOszilloskop j;
    const std::vector<std::pair<NativerEffekt*, std::string>> alle{
        {&a, "Beat-Puls"}, {&f, "ASCII-Kunst"}, {&g, "Hex-Strom"}, {&d, "Spektrum-Krone"}, {&h, "Beat-Stotterer"},
        {&i, "Bewegungsspur"}, {&c, "Bitcrusher"}, {&j, "Oszilloskop"}, {&b, "Stroboskop"}, {&e, "Cyber-HUD"}};
    for (const auto& [effekt, name] : alle) {
        EXPECT_EQ(effekt->name(), name);
        EXPECT_EQ(effekt->kategorie(), "Digital & Musik");
        EXPECT_FALSE(effekt->nutztZellen());
        EXPECT_FALSE(effekt->optionen().empty()) << name;
    }
    EXPECT_EQ(a.optionen().at("art").front(), "Alles");
    EXPECT_EQ(j.optionen().at("modus").front(), "XY (Lissajous)");
    // Known keys take the value's index, unknown values index 0, unknown keys nothing.
    a.option("staerke", "Stark");
    EXPECT_EQ(a.staerke, 2);
    a.option("staerke", "Gewaltig");
    EXPECT_EQ(a.staerke, 0);
    a.option("gibtEsNicht", "Stark");
    EXPECT_EQ(a.art, 0);
}

// ---- Beat-Puls ----

TEST(DmBeatPuls, StilleIstIdentitaetUndDieDrehungWechseltMitJedemSchlag) {
    DmBeatPuls p;
    const Vier still = p.schritt(0.0f, 0.0);
    EXPECT_EQ(still, (Vier{1.0f, 0.0f, 0.0f, 0.0f}));

    DmBeatPuls q;
    const Vier e = q.schritt(1.0f, 0.0);  // a beat: h = 1, g = 1/30 / 0.08
    const float g = q.takt.glatt;
    EXPECT_FLOAT_EQ(e[0], 1.0f + 0.07f + 0.025f * g);
    EXPECT_FLOAT_EQ(e[1], 0.32f + 0.06f * g);
    EXPECT_FLOAT_EQ(e[2], -0.2f);  // the first beat turns the direction to -1
    EXPECT_FLOAT_EQ(e[3], 0.25f);
    q.schritt(0.0f, 0.1);
    const Vier zweiter = q.schritt(1.0f, 0.4);
    EXPECT_FLOAT_EQ(zweiter[2], 0.2f);

    DmBeatPuls stark;
    stark.option("staerke", "Stark");
    EXPECT_FLOAT_EQ(stark.schritt(1.0f, 0.0)[2], -0.36f);  // 0.2 x 1.8, below the cap of 25 degrees
    DmBeatPuls farbe;
    farbe.option("art", "Farbe");
    const Vier f = farbe.schritt(1.0f, 0.0);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_FLOAT_EQ(f[3], 0.6f);
    q.aktivieren();
    EXPECT_EQ(q.richtung, 1.0f);
    EXPECT_EQ(q.takt.schlaege, 0);
}

// ---- Stroboskop ----

// Bass pulses at `bpm` (one loud frame per beat at 120 frames per second);
// the times of the flashes.
std::vector<double> blitze(DmStroboskop& s, double bpm, double dauer) {
    std::vector<double> t;
    const double abstand = 60.0 / bpm;
    int64_t zuletzt = s.blitzNummer;
    for (int i = 0; i * (1.0 / 120.0) < dauer; ++i) {
        const double z = i / 120.0;
        const double phase = std::fmod(z, abstand);
        s.schritt(phase < 1.0 / 120.0 - 1e-9 ? 1.0f : 0.0f, z);
        if (s.blitzNummer != zuletzt) {
            t.push_back(z);
            zuletzt = s.blitzNummer;
        }
    }
    return t;
}

TEST(DmStroboskop, Bei240SchlaegenHoechstensJederZweite) {
    DmStroboskop s;
    const auto t = blitze(s, 240.0, 8.0);
    EXPECT_EQ(s.takt.schlaege, 32);  // every beat is seen
    ASSERT_GE(t.size(), 10u);
    for (size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 0.5, 1e-6) << i;  // every second beat
    for (double a : t) {
        int imFenster = 0;
        for (double b : t) imFenster += (b > a - 1.0 && b <= a);
        EXPECT_LE(imFenster, 3);
    }
    // "1 pro Sekunde": every fifth beat (1.01 s after the last).
    DmStroboskop eins;
    eins.option("grenze", "1 pro Sekunde");
    EXPECT_EQ(eins.waechter.maxProSekunde(), 1);
    const auto u = blitze(eins, 240.0, 8.0);
    for (size_t i = 1; i < u.size(); ++i) EXPECT_NEAR(u[i] - u[i - 1], 1.25, 1e-6);
}

TEST(DmStroboskop, HuelleFarbfolgeUndRuecklauf) {
    struct Fall {
        double d;
        float c;
    };
    for (const Fall& f : {Fall{-0.01, 0.0f}, Fall{0.0, 1.0f}, Fall{0.039, 1.0f}, Fall{0.05, 0.875f}, Fall{0.08, 0.5f},
                          Fall{0.12, 0.0f}, Fall{0.5, 0.0f}})
        EXPECT_NEAR(DmStroboskop::huelle(f.d), f.c, 1e-6) << f.d;

    DmStroboskop s;
    EXPECT_NEAR(s.schritt(1.0f, 10.0), 0.7f, 1e-6);
    EXPECT_EQ(s.blitzNummer, 1);  // counted before the flash: "Farbblitz" shows colour 1 first
    EXPECT_NEAR(s.schritt(0.0f, 10.05), 0.6125f, 1e-6);
    EXPECT_EQ(s.schritt(0.0f, 10.125), 0.0f);
    EXPECT_EQ(s.schritt(0.0f, 9.9), 0.0f);  // time behind the flash: none
    s.option("helligkeit", "Hell");
    s.schritt(0.0f, 12.0);
    EXPECT_NEAR(s.schritt(1.0f, 12.5), 0.85f, 1e-6);

    s.option("grenze", "2 pro Sekunde");
    s.aktivieren();
    EXPECT_EQ(s.waechter.maxProSekunde(), 2);  // the limit survives, its history does not
    EXPECT_TRUE(s.waechter.zeiten().empty());
    EXPECT_EQ(s.blitzNummer, 0);
    EXPECT_EQ(s.blitzStart, -10.0);
}

// ---- Bitcrusher ----

TEST(DmBitcrusher, StufenAufDenTaktUndFest) {
    DmBitcrusher b;
    Vier e = b.schritt(0.0f, 0.0, 1080.0f);
    EXPECT_FLOAT_EQ(e[1], 12.0f);  // step 0 of "Mittel": 6 px at 540
    EXPECT_FLOAT_EQ(e[0], 7.0f);   // 3 bits
    e = b.schritt(1.0f, kRechnungTestBild, 1080.0f);
    EXPECT_EQ(b.stufe, 1);
    EXPECT_FLOAT_EQ(e[1], 18.0f);  // 2 x (2 x 1 + 7) at 1080
    EXPECT_FLOAT_EQ(e[0], 3.0f);
    for (int i = 2; i < 4; ++i) {
        b.schritt(0.0f, i * 0.3, 540.0f);
        b.schritt(1.0f, i * 0.3 + 0.1, 540.0f);
    }
    EXPECT_EQ(b.stufe, 3);
    b.schritt(0.0f, 1.3, 540.0f);
    b.schritt(1.0f, 1.4, 540.0f);
    EXPECT_EQ(b.stufe, 0);  // four steps, round again

    DmBitcrusher f;
    f.option("takt", "Fest");
    EXPECT_TRUE(f.fest);
    for (int i = 0; i < 10; ++i) {
        e = f.schritt(i % 2 ? 1.0f : 0.0f, i * 0.3, 540.0f);
        EXPECT_EQ(f.stufe, 0);
        EXPECT_FLOAT_EQ(e[0], 3.0f);  // step 1 of "Mittel" whatever the beat does
    }
    f.option("takt", "fest");
    EXPECT_FALSE(f.fest);
    f.option("palette", "CGA");
    f.option("staerke", "Extrem");
    e = f.schritt(0.0f, 5.0, 540.0f);
    EXPECT_EQ(e[2], 2.0f);
    EXPECT_FLOAT_EQ(e[0], 3.0f);  // 2 bits
    EXPECT_EQ(DmBitcrusher::stufen[2][1][0], 1.0f);
}

// ---- Spektrum-Krone and Cyber-HUD ----

TEST(DmSpektrumKrone, SofortigerAnstiegFallUndSpitzen) {
    DmSpektrumKrone k;
    std::array<float, 32> laut{};
    laut.fill(0.8f);
    Vier extra{};
    auto d = k.schritt(laut, 0.0f, 1.0, extra);
    EXPECT_FLOAT_EQ(d[0], 0.8f);
    EXPECT_FLOAT_EQ(d[32], 0.8f);
    std::array<float, 32> still{};
    d = k.schritt(still, 0.0f, 1.2, extra);  // 0.2 s of silence
    EXPECT_NEAR(d[5], 0.8f / std::exp(1.0f), 1e-5);
    EXPECT_NEAR(d[37], 0.8f - 0.07f, 1e-5);
    const auto vorher = d;
    d = k.schritt(still, 0.0f, 1.2, extra);  // time stands still
    EXPECT_EQ(d, vorher);
    // Clamped and NaN levels.
    std::array<float, 32> wild{};
    wild.fill(std::numeric_limits<float>::quiet_NaN());
    wild[0] = 3.0f;
    DmSpektrumKrone n;
    d = n.schritt(wild, 0.0f, 0.0, extra);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(extra[2], 0.0f);  // "Balken"
    k.aktivieren();
    EXPECT_EQ(k.wert[0], 0.0f);
    EXPECT_EQ(k.letzteZeit, -1.0);
}

TEST(DmCyberHUD, BaenderPegelbogenUndTeilstriche) {
    DmCyberHUD h;
    EffektUniforms u;
    u.zeit = 2.0f;
    u.pegel = 2.5f;  // 2.5 x the track level: held at 1
    u.mitte = 0.4f;
    std::array<float, 32> b{};
    b.fill(0.6f);
    Vier extra{};
    auto d = h.schritt(b, u, extra);
    EXPECT_FLOAT_EQ(d[3], 0.6f);
    EXPECT_EQ(extra[3], 1.0f);
    EXPECT_FLOAT_EQ(d[32], 0.25f);
    EXPECT_FLOAT_EQ(d[34], 1.0f);
    EXPECT_NEAR(extra[0], (2.5f * 0.4f + 0.4f) / 30.0f, 1e-6);  // no beat: 1.4 rad/s
    u.zeit = 2.15f;
    u.pegel = 0.0f;
    b.fill(0.0f);
    d = h.schritt(b, u, extra);
    EXPECT_NEAR(d[3], 0.6f / std::exp(1.0f), 1e-4);
    EXPECT_NEAR(extra[3], std::exp(-0.15f / 0.3f), 1e-4);
    const float w = extra[0];
    h.schritt(b, u, extra);  // dt = 0: the ticks stop
    EXPECT_EQ(extra[0], w);
    h.option("farbe", "Orange");
    d = h.schritt(b, u, extra);
    EXPECT_FLOAT_EQ(d[33], 0.6f);
}

// ---- ASCII-Kunst ----

TEST(DmAsciiKunst, ZellrasterBeiDenArbeitsgroessen) {
    struct Fall {
        int w, h, groesse;
        int spalten, zeilen;
        float zellH;
    };
    const Fall faelle[] = {
        {1920, 1080, 0, 178, 60, 18.0f}, {960, 540, 0, 178, 60, 9.0f}, {384, 288, 0, 134, 60, 4.8f},
        {640, 480, 0, 134, 60, 8.0f},    {384, 288, 1, 200, 90, 3.2f}, {384, 288, 2, 89, 40, 7.2f},
    };
    for (const Fall& f : faelle) {
        const auto r = DmAsciiKunst::raster(f.w, f.h, f.groesse);
        EXPECT_EQ(r.spalten, f.spalten) << f.w << "x" << f.h << " " << f.groesse;
        EXPECT_EQ(r.zeilen, f.zeilen);
        EXPECT_FLOAT_EQ(r.zellH, f.zellH);
        EXPECT_FLOAT_EQ(r.zellB, 0.6f * f.zellH);
    }
    // Stable order by coverage: equal coverage keeps the set order.
    EXPECT_EQ(DmAsciiKunst::ordnen({0.3f, 0.1f, 0.3f, 0.0f}), (std::vector<float>{3, 1, 0, 2}));
    EXPECT_EQ(DmAsciiKunst::zeichensatz.size(), 16u);
}

// ---- Hex-Strom ----

TEST(DmHexStrom, ZeilenAusFesterSaatTempoSprungUndUmbruch) {
    std::array<float, 32> still{};
    DmHexStrom a;
    const auto d = a.schritt(still, 0.0f, 1.0);
    ASSERT_EQ(d.size(), 45u * 2 + 32);
    // The same rows after aktivieren and in a fresh effect.
    const std::vector<float> versatz = a.versatz, tempo = a.tempo;
    DmHexStrom b;
    b.schritt(still, 0.0f, 1.0);
    EXPECT_EQ(b.versatz, versatz);
    a.schritt(still, 0.0f, 1.1);
    a.aktivieren();
    a.schritt(still, 0.0f, 7.0);
    EXPECT_EQ(a.versatz, versatz);
    EXPECT_EQ(a.tempo, tempo);
    // Each row at its own speed of 1.5 to 6 characters a second, odd rows the other way.
    for (size_t i = 0; i < tempo.size(); ++i) {
        EXPECT_GE(std::abs(tempo[i]), 1.5f);
        EXPECT_LT(std::abs(tempo[i]), 6.0f);
        EXPECT_EQ(tempo[i] < 0, i % 2 == 1);
    }
    // The first frame moves the rows by 1/30 s (the offsets are drawn before it).
    DmZufall z{DmHexStrom::kSaat};
    EXPECT_FLOAT_EQ(versatz[0], 300.0f * z.ziehen() + tempo[0] / 30.0f);

    // In silence nothing flashes; on a beat about 30 % of the rows jump by 3, 6 or 9.
    DmHexStrom c;
    c.schritt(still, 0.0f, 0.0);
    const auto vor = c.versatz;
    c.schritt(still, 1.0f, 0.1);
    int gesprungen = 0;
    for (size_t i = 0; i < vor.size(); ++i) {
        const float sprung = c.versatz[i] - vor[i] - c.tempo[i] * 0.1f * (2.5f * c.takt.glatt + 1.0f);
        if (c.blitz[i] == 1.0f) {
            ++gesprungen;
            const float j = std::round(sprung);
            EXPECT_TRUE(j == 3.0f || j == 6.0f || j == 9.0f) << sprung;
        } else {
            EXPECT_NEAR(sprung, 0.0f, 1e-3);
            EXPECT_EQ(c.blitz[i], 0.0f);
        }
    }
    EXPECT_GT(gesprungen, 3);
    EXPECT_LT(gesprungen, 30);
    c.schritt(still, 0.0f, 0.25);
    for (float f : c.blitz) EXPECT_TRUE(f == 0.0f || std::abs(f - std::exp(-1.0f)) < 1e-5);

    // Past 3000 characters a row wraps to below 3, keeping its place in the byte.
    c.versatz[2] = 3000.5f;
    c.tempo[2] = 6.0f;
    c.schritt(still, 0.0f, 0.35);
    EXPECT_NEAR(c.versatz[2], std::fmod(3000.5f + 6.0f * 0.1f * (2.5f * c.takt.glatt + 1.0f), 3.0f), 1e-3);
    EXPECT_LT(c.versatz[2], 3.0f);

    // "Dicht": 68 rows and 168 values.
    c.option("dichte", "Dicht");
    EXPECT_TRUE(c.versatz.empty());
    EXPECT_EQ(c.schritt(still, 0.0f, 0.4).size(), 168u);
}

// ---- Beat-Stotterer ----

// Live frames at 30 frames per second until `schlagBild`, then the beat.
std::vector<DmBeatStotterer::Schritt> spielen(DmBeatStotterer& s, int bilder, std::set<int> schlaege) {
    std::vector<DmBeatStotterer::Schritt> r;
    for (int i = 0; i < bilder; ++i) r.push_back(s.planen(schlaege.count(i) > 0, i * kRechnungTestBild, 384.0f));
    return r;
}

TEST(DmBeatStotterer, SchleifeBeiDreissigBildernProSekunde) {
    DmBeatStotterer s;
    s.ringLeeren();
    const auto r = spielen(s, 20 + 28 + 3, {20});
    // Frames 0...19 are recorded; the beat on frame 20 loops the frames of
    // the last 0.25 s: 7 frames (the eighth newest is 0.267 s old), four times.
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(r[i].spielen);
    for (int k = 0; k < 28; ++k) {
        const auto& st = r[20 + k];
        ASSERT_TRUE(st.spielen) << k;
        EXPECT_EQ(st.platz, (13 + k % 7) % 16) << k;  // slots of frames 13...19, oldest first
        const float b = k % 7 == 0 ? 1.0f : (k % 7 == 1 ? 0.4f : 0.0f);
        EXPECT_FLOAT_EQ(st.extra[0], (0.006f * b + 0.004f) * 384.0f);
        EXPECT_EQ(st.extra[2], 0.0f);
    }
    // Four repetitions, then live again, recording where it stopped.
    EXPECT_FALSE(r[48].spielen);
    EXPECT_EQ(r[48].platz, 20 % 16);
    EXPECT_TRUE(s.schleife.empty());
    // A slot exactly one window old still belongs to the loop.
    DmBeatStotterer g;
    g.ringLeeren();
    for (int i = 0; i < 8; ++i) g.planen(false, i * 0.125, 100.0f);
    g.planen(true, 8 * 0.125, 100.0f);
    EXPECT_EQ(g.schleife.size(), 2u);  // 0.125 and 0.25 s old
}

TEST(DmBeatStotterer, FrischRuecklaufSpiegelnUndWiederholungen) {
    // Fresh: two frames cannot start a loop; a beat on the third loops the first two.
    DmBeatStotterer s;
    s.ringLeeren();
    auto r = spielen(s, 3, {1});
    EXPECT_FALSE(r[1].spielen);
    EXPECT_FALSE(r[2].spielen);
    DmBeatStotterer t;
    t.ringLeeren();
    r = spielen(t, 3, {2});
    EXPECT_TRUE(r[2].spielen);
    EXPECT_EQ(t.schleife, (std::vector<int>{0, 1}));
    // A beat during playback is ignored; the frames that arrive while the
    // loop plays are not recorded, so the ring still ends with the frames
    // before it.
    for (int i = 3; i < 10; ++i) {
        EXPECT_TRUE(t.planen(i == 5, i * kRechnungTestBild, 10.0f).spielen) << i;
        EXPECT_EQ(t.schreib, 2);
        EXPECT_EQ(t.gefuellt, 2);
    }
    EXPECT_FALSE(t.planen(false, 10 * kRechnungTestBild, 10.0f).spielen);  // 2 frames x 4: played out
    EXPECT_TRUE(t.schleife.empty());
    EXPECT_EQ(t.gefuellt, 3);
    t.planen(true, 11 * kRechnungTestBild, 10.0f);
    EXPECT_EQ(t.schleife, (std::vector<int>{1, 2}));  // the last frame before the loop, then the new one

    // Time running back makes old slots look recent: up to 16 frames.
    DmBeatStotterer z;
    z.ringLeeren();
    for (int i = 0; i < 20; ++i) z.planen(false, 100.0 + i, 10.0f);
    z.planen(true, 50.0, 10.0f);
    EXPECT_EQ(z.schleife.size(), 16u);

    // "Spiegeln" mirrors every second repetition; "Sauber" has no split.
    DmBeatStotterer m;
    m.option("stil", "Spiegeln");
    m.option("wiederholungen", "2");
    EXPECT_EQ(m.wiederholungen, 2);
    m.ringLeeren();
    r = spielen(m, 3 + 4 + 1, {2});
    EXPECT_EQ(r[2].extra[2], 0.0f);
    EXPECT_EQ(r[4].extra[2], 1.0f);
    EXPECT_EQ(r[4].extra[0], 0.0f);
    EXPECT_FALSE(r[6].spielen);

    for (const auto& [text, n] : std::vector<std::pair<std::string, int64_t>>{
             {"8", 8}, {"+3", 3}, {"-2", -2}, {"0", 0}, {"acht", 4}, {"", 4}, {"+", 4}, {"3.5", 4}, {"+-3", 4},
             {"99999999999999999999", 4}, {" 8", 4}})
        EXPECT_EQ(DmBeatStotterer::wiederholungenAus(text), n) << text;
    EXPECT_DOUBLE_EQ(DmBeatStotterer::fenster(2), 0.5);
}

// ---- Bewegungsspur ----

TEST(DmBewegungsspur, AbklingenGewinnUndNeon) {
    DmBewegungsspur s;
    Vier e = s.schritt(0.0f, 1.0);
    EXPECT_NEAR(e[0], std::exp(-(1.0f / 30.0f) / 0.45f), 1e-6);
    EXPECT_FLOAT_EQ(e[1], 0.55f);  // silence
    EXPECT_NEAR(e[3], 0.08f / 30.0f, 1e-7);
    e = s.schritt(0.0f, 1.0);  // time stands still: no fade
    EXPECT_EQ(e[0], 1.0f);
    e = s.schritt(1.0f, 1.1);  // a beat: the rainbow jumps by 0.21
    EXPECT_NEAR(e[3], 0.08f / 30.0f + 0.21f + 0.008f, 1e-6);
    EXPECT_NEAR(e[1], 0.6f + 0.9f * s.takt.glatt + 0.55f, 1e-6);

    DmBewegungsspur n;
    n.option("farbe", "Neon");
    n.schritt(0.0f, 0.0);
    EXPECT_EQ(n.farbton, 0.0f);  // stays between beats
    n.schritt(1.0f, 0.1);
    EXPECT_EQ(n.farbton, 0.5f);
    n.option("laenge", "Lang");
    e = n.schritt(0.0f, 0.2);
    EXPECT_NEAR(e[0], std::exp(-0.1f / 1.1f), 1e-6);
    n.aktivieren();
    EXPECT_TRUE(n.frisch);
    EXPECT_EQ(n.farbton, 0.0f);
}

// ---- Oszilloskop ----

TEST(DmOszilloskop, BildschirmflaecheUndPunkte) {
    using F = DmOszilloskop::Flaeche;
    struct Fall {
        int lage, w, h;
        F f;
    };
    const Fall faelle[] = {
        {0, 960, 540, {286, 76, 388, 388}}, {1, 960, 540, {734, 314, 205, 205}}, {2, 960, 540, {0, 0, 960, 540}},
        {0, 384, 288, {88, 40, 207, 207}},  {0, 100, 200, {-22, 28, 144, 144}}, {7, 960, 540, {286, 76, 388, 388}},
    };
    for (const Fall& f : faelle) EXPECT_EQ(DmOszilloskop::flaeche(f.lage, f.w, f.h), f.f) << f.lage << " " << f.w;

    DmOszilloskop o;
    size_t n = 0;
    // No samples: no points, the peak settles at 0.02.
    EXPECT_TRUE(o.punkteBerechnen({}, {}, 0.25f, 1.0f, n).empty());
    for (int i = 0; i < 200; ++i) o.punkteBerechnen({}, {}, 0.25f, 1.0f, n);
    EXPECT_FLOAT_EQ(o.spitze, 0.02f);

    // More than 1024 samples: the last 1024; the loudest reaches 85 %.
    std::vector<float> l(1500), r(1400);
    for (size_t i = 0; i < l.size(); ++i) l[i] = i < 400 ? 0.9f : 0.5f * std::sin(i * 0.1f);
    for (size_t i = 0; i < r.size(); ++i) r[i] = 0.25f * std::cos(i * 0.1f);
    r[1399] = std::numeric_limits<float>::quiet_NaN();
    auto p = o.punkteBerechnen(l, r, 0.0f, 2.0f, n);
    EXPECT_EQ(n, 1400u);
    ASSERT_EQ(p.size(), 2048u);
    const float g = 0.85f / o.spitze;
    EXPECT_NEAR(o.spitze, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(p[0], std::clamp(l[1500 - 1024] * g / 2.0f, -1.0f, 1.0f));
    EXPECT_FLOAT_EQ(p[1], std::clamp(r[1400 - 1024] * g, -1.0f, 1.0f));
    EXPECT_EQ(p[2047], 0.0f);  // NaN counts as 0

    // "Wellenform" with two samples: x at -0.95 and 0.95.
    DmOszilloskop w;
    w.option("modus", "Wellenform");
    p = w.punkteBerechnen({0.1f, 0.2f}, {0.1f, 0.2f}, 0.0f, 1.0f, n);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FLOAT_EQ(p[0], -0.95f);
    EXPECT_FLOAT_EQ(p[2], 0.95f);
    // "Goniometer": mono (l = r) lies on the vertical axis.
    DmOszilloskop go;
    go.option("modus", "Goniometer");
    p = go.punkteBerechnen({0.3f, -0.6f}, {0.3f, -0.6f}, 0.0f, 1.0f, n);
    EXPECT_EQ(p[0], 0.0f);
    EXPECT_NEAR(p[1], 0.6f * 0.7071f * 0.85f / 0.6f, 1e-5);
    EXPECT_EQ(p[3], -1.0f);  // clamped
}

}  // namespace
