/*
 * Tests the DJ filter, the crossfader curves, the band splitter and the light-organ brightness by
 * measured gain, tables of expected values and bit comparisons. The filter takes a knob target,
 * moves towards it and settles its bypass in `blockAnfang`, and then runs samples. The splitter
 * works the other way round: samples come first and `blockEnde` closes the block before `pegel` is
 * read. Block and group forms are held against single calls on equal objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "Filter.h"

namespace {

// Knob jumps straight to its target (one block longer than 30 ms).
void einstellen(DJFilter& f, double wert, double rate) {
    // The order matters: `wertSetzen` sets the target, and `blockAnfang` moves the current value
    // towards it. One second is 33 times the smoothing time, so the step has to stop at the
    // target.
    f.wertSetzen(wert);
    f.blockAnfang(static_cast<int64_t>(rate));
}

// Steady-state gain in dB of a sine at `frequenz`, by RMS after settling.
double verstaerkungDb(DJFilter& f, double rate, double frequenz) {
    f.zuruecksetzen();
    // The first half second is left out so that the start-up transient does not count. One second
    // holds whole half-periods of each frequency used here, even 9922.5 Hz, so no cut period skews
    // the mean.
    const int64_t einschwingen = static_cast<int64_t>(rate / 2), messen = static_cast<int64_t>(rate);
    double summe = 0;
    for (int64_t i = 0; i < einschwingen + messen; ++i) {
        const float x = static_cast<float>(std::sin(2 * std::numbers::pi * frequenz * static_cast<double>(i) / rate));
        const double y = f.verarbeite(x);
        if (i >= einschwingen) summe += y * y;
    }
    const double effektiv = std::sqrt(summe / static_cast<double>(messen));
    // A sine of amplitude 1 has an RMS of 1 / sqrt(2); the factor sqrt(2) makes an unchanged sine
    // read 0 dB.
    return 20 * std::log10(effektiv * std::sqrt(2.0));
}

}  // namespace

TEST(DJFilter, GrenzfrequenzUeberDenKnopf) {
    struct Fall { double w, hz; };
    // Left of the centre the cutoff is 20000 * 0.005^|w|, so -1 gives 100 Hz. From 0 on it is 20 *
    // 400^w, so 0.5 gives 20 * 20 = 400 Hz.
    const Fall faelle[] = {{-1, 100}, {-0.5, 20000 * std::sqrt(0.005)}, {0, 20}, {0.5, 400}, {1, 8000}};
    for (auto f : faelle) EXPECT_NEAR(DJFilter::grenzfrequenz(f.w), f.hz, 1e-9 * f.hz) << f.w;
    // The two sides do not meet: 0 itself belongs to the right side with 20 Hz, while the
    // slightest turn to the left gives almost 20000 Hz.
    EXPECT_DOUBLE_EQ(DJFilter::grenzfrequenz(-1e-12), 20000 * std::pow(0.005, 1e-12));
}

TEST(DJFilter, MitteLaesstBitGenauDurch) {
    std::mt19937 z(3);
    std::vector<float> ein(4096);
    // The mask clears the top exponent bit, so the exponent field cannot become all ones, the mark
    // of infinity and NaN. What remains has a magnitude below 2.
    for (float& x : ein) x = std::bit_cast<float>(static_cast<uint32_t>(z()) & 0xBFFFFFFFu);  // every finite pattern class
    ein[0] = 1e-40f;  // denormal
    ein[1] = -0.0f;
    for (double knopf : {0.0, 0.02, -0.029}) {
        DJFilter f(48000);
        einstellen(f, knopf, 48000);
        EXPECT_TRUE(f.aus()) << knopf;
        std::vector<float> aus(ein.size());
        for (size_t i = 0; i < ein.size(); ++i) aus[i] = f.verarbeite(ein[i]);
        EXPECT_EQ(std::memcmp(aus.data(), ein.data(), ein.size() * sizeof(float)), 0) << knopf;
    }
}

TEST(DJFilter, GemesseneDaempfung) {
    // At its cutoff the biquad has gain 0.9; a decade away in the stop
    // band it is about -40 dB (second order), in the pass band 0 dB.
    const double beiGrenze = 20 * std::log10(0.9);
    struct Fall { double rate, knopf, hz, db, toleranz; };
    const Fall faelle[] = {
        {48000, -1, 100, beiGrenze, 0.05}, {48000, -1, 1000, -40, 1.0}, {48000, -1, 10, 0, 0.05},
        {44100, -1, 100, beiGrenze, 0.05}, {44100, -1, 1000, -40, 1.0},
        // Near Nyquist the frequency warping deepens the high-pass stop band a little.
        {48000, 1, 8000, beiGrenze, 0.05}, {48000, 1, 800, -41.8, 0.5}, {48000, 1, 15000, 0, 0.7},
        {44100, 1, 8000, beiGrenze, 0.05}, {44100, 1, 800, -41.8, 0.5},
        // 20000 * 0.005^0.1 is above 11 kHz: held at 0.45 * 22050.
        {22050, -0.1, 0.45 * 22050, beiGrenze, 0.05},
    };
    for (auto fall : faelle) {
        DJFilter f(fall.rate);
        einstellen(f, fall.knopf, fall.rate);
        // A bypassed filter would measure 0 dB and could satisfy the pass-band rows without
        // filtering.
        ASSERT_FALSE(f.aus());
        EXPECT_NEAR(verstaerkungDb(f, fall.rate, fall.hz), fall.db, fall.toleranz)
            << fall.rate << " Hz, Knopf " << fall.knopf << ", " << fall.hz << " Hz";
    }
}

TEST(DJFilter, KnopfGlaettungInGanzenBloecken) {
    struct Fall { double rate; int64_t block; };
    const Fall faelle[] = {{48000, 512}, {44100, 512}, {48000, 64}};
    for (auto fall : faelle) {
        DJFilter f(fall.rate);
        f.wertSetzen(1);
        // Each block covers this fraction of the distance still left: 512 / 1440 = 0.3556 at 48
        // kHz, so the knob reads 0.3556, then 0.3556 + 0.6444 * 0.3556 = 0.5847. The approach is
        // exponential, and longer blocks take larger steps.
        const double schritt = static_cast<double>(fall.block) / (fall.rate * 0.03);
        double erwartet = 0;
        for (int b = 0; b < 5; ++b) {
            f.blockAnfang(fall.block);
            erwartet += (1 - erwartet) * schritt;
            EXPECT_DOUBLE_EQ(f.aktuell(), erwartet) << fall.rate << " Block " << b;
        }
    }
    DJFilter f(48000);
    f.wertSetzen(1);
    f.blockAnfang(512);
    EXPECT_DOUBLE_EQ(f.aktuell(), 512.0 / 1440.0);
    // The knob snaps onto its target once within 0.0001.
    for (int b = 0; b < 200; ++b) f.blockAnfang(512);
    // The distance shrinks to 0.6444 of itself per block, so it is below 0.0001 after 21 blocks.
    // Without the snap this exact comparison would hang on rounding.
    EXPECT_EQ(f.aktuell(), 1.0);
}

TEST(DJFilter, TotzoneUndRuecksetzen) {
    struct Fall { double wert; bool aus; };
    const Fall faelle[] = {{0.02, true}, {-0.02, true}, {0.05, false}, {-0.05, false}};
    for (auto fall : faelle) {
        DJFilter f(48000);
        f.wertSetzen(fall.wert);
        for (int b = 0; b < 100; ++b) f.blockAnfang(512);
        EXPECT_EQ(f.aktuell(), fall.wert);
        EXPECT_EQ(f.aus(), fall.aus) << fall.wert;
    }
    DJFilter f(48000);
    f.wertSetzen(-0.7);
    // A reset puts the current value onto the target at once, without a block.
    f.zuruecksetzen();
    EXPECT_EQ(f.aktuell(), -0.7);
    EXPECT_TRUE(f.aus());  // the bypass changes only at the next block
}

TEST(DJFilter, NichtEndlichesWirdNull) {
    DJFilter f(48000);
    einstellen(f, 0.5, 48000);
    const float inf = std::numeric_limits<float>::infinity();
    // An infinity or NaN kept in the filter's memory would feed into later outputs; the 100 finite
    // samples after each case show that none of it remains.
    for (float x : {inf, -inf, std::nanf("")}) {
        EXPECT_EQ(f.verarbeite(x), 0.0f);
        float y = 0;
        for (int i = 0; i < 100; ++i) {
            y = f.verarbeite(0.5f);
            EXPECT_TRUE(std::isfinite(y));
        }
    }
    // A knob value from outside cannot poison the filter.
    f.wertSetzen(std::nan(""));
    EXPECT_EQ(f.wert(), 0.0);
    f.wertSetzen(7);
    EXPECT_EQ(f.wert(), 1.0);
}

TEST(Crossfader, KurvenTabelle) {
    using K = Crossfader::Kurve;
    const float w = std::sqrt(0.5f);
    struct Fall { double stellung; K kurve; float links, rechts; };
    // At the centre `weich` gives sqrt(0.5) on both sides, so the powers add up to 1; the other
    // two leave both at full level. `mittel` lowers only the side faded away from: at 0.5 left is
    // 1 - 0.5. `hart` waits until near the end: 0.94 gives (1 - 0.94) / 0.08 = 0.75. Positions
    // beyond the ends count as the ends, and NaN as fully left.
    const Fall faelle[] = {
        {0, K::mittel, 1, 1},      {0, K::weich, w, w},       {0, K::hart, 1, 1},
        {-1, K::hart, 1, 0},       {1, K::hart, 0, 1},        {0.94, K::hart, 0.75f, 1},
        {-0.94, K::hart, 1, 0.75f}, {0.5, K::mittel, 0.5f, 1}, {-1, K::weich, 1, 0},
        {1, K::weich, 0, 1},       {-3, K::mittel, 1, 0},     {3, K::weich, 0, 1},
        {std::nan(""), K::weich, 1, 0},
    };
    for (auto f : faelle) {
        const auto s = Crossfader::verstaerkung(f.stellung, f.kurve);
        EXPECT_NEAR(s.links, f.links, 1e-6) << f.stellung << " " << Crossfader::rohwert(f.kurve);
        EXPECT_NEAR(s.rechts, f.rechts, 1e-6) << f.stellung << " " << Crossfader::rohwert(f.kurve);
    }
    const char* roh[] = {"weich", "mittel", "hart"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Crossfader::rohwert(Crossfader::kAlleKurven[i]), roh[i]);
        EXPECT_EQ(Crossfader::kurveAus(roh[i]), Crossfader::kAlleKurven[i]);
    }
    EXPECT_FALSE(Crossfader::kurveAus("Weich"));
}

TEST(Baender, PegelJeFrequenzbereich) {
    // The first three values double as indices into `werte` below, so their order must match it.
    // `keins` marks the rows with 0 Hz, whose input is silence because sin(0) is 0.
    enum Band { bass, mitte, hoehe, keins };
    struct Fall { double rate, hz; Band lautestes; };
    const Fall faelle[] = {{48000, 0, keins},    {44100, 0, keins},    {48000, 60, bass},   {44100, 60, bass},
                           {48000, 1000, mitte}, {44100, 1000, mitte}, {48000, 9000, hoehe}, {44100, 9000, hoehe}};
    for (auto fall : faelle) {
        Baender b(fall.rate);
        // `t` runs on across blocks. Starting it again in each block would break the sine's phase,
        // and the jump would spread energy into the other bands.
        int64_t t = 0;
        for (int block = 0; block < 50; ++block) {
            for (int i = 0; i < 512; ++i, ++t)
                b.verarbeite(static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * fall.hz * static_cast<double>(t) / fall.rate)));
            b.blockEnde(512);
        }
        const Bandpegel p = b.pegel();
        const float werte[3] = {p.bass, p.mitte, p.hoehe};
        if (fall.lautestes == keins) {
            EXPECT_EQ(p, Bandpegel{}) << fall.rate;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            if (k != fall.lautestes) {
                EXPECT_GT(werte[fall.lautestes], 2 * werte[k]) << fall.rate << " " << fall.hz << " Band " << k;
            }
    }
}

TEST(Baender, NichtEndlicherZustandSetztZurueck) {
    Baender b(48000);
    for (int i = 0; i < 512; ++i) b.verarbeite(0.5f);
    b.blockEnde(512);
    EXPECT_GT(b.pegel().bass, 0.0f);
    // The level above 0 just before shows that the zeros below come from the reset and not from an
    // idle splitter.
    b.verarbeite(std::numeric_limits<float>::infinity());
    b.blockEnde(1);
    EXPECT_EQ(b.pegel(), Bandpegel{});
    for (int i = 0; i < 512; ++i) b.verarbeite(0.0f);
    b.blockEnde(512);
    EXPECT_EQ(b.pegel(), Bandpegel{});  // continues from a clean state
}

TEST(Lichtorgel, AbklingenUndSchwelle) {
    LichtorgelHelligkeit l;
    EXPECT_EQ(l.schritt({0.5f, 0.5f, 0.5f}), (std::array<float, 3>{1, 1, 1}));  // level at its peak
    float erwartet = 1;
    for (int s = 1; s <= 19; ++s) {
        // Multiplying step by step, instead of using a power, lets both sides round alike so that
        // == can hold. 0.72^18 is 0.0027 and still counts; 0.72^19 is 0.0019 and becomes 0.
        erwartet *= 0.72f;
        const auto h = l.schritt({0, 0, 0});
        EXPECT_EQ(h[0], erwartet < 0.002f ? 0.0f : erwartet) << s;
    }
    EXPECT_EQ(l.hell()[2], 0.0f);  // 0.72^19 is below 0.002

    // A first step with `vorher` sets the peak, which falls by the factor 0.9944 before `jetzt` is
    // judged. From 45 % of the peak on the target is ((level / peak - 0.45) / 0.55)^1.5. A
    // `vorher` of 0 means no first step.
    struct Fall { float vorher, jetzt, ziel; };
    const Fall faelle[] = {
        {1.0f, 0.4f, 0.0f},                          // below 45 % of the peak
        {1.0f, 0.45f * 0.9944f, 0.0f},               // exactly at 45 % of the decayed peak
        {0.0f, 0.0008f, 0.0f},                       // silence, though at its own peak
        {0.0f, 0.001f, 1.0f},                        // just above silence, at its peak
        {1.0f, 0.9944f * (0.45f + 0.55f * 0.25f), 0.125f},  // v = 0.25 -> 0.25^1.5
    };
    for (auto f : faelle) {
        LichtorgelHelligkeit o;
        // With the afterglow on, the brightness of 1 left by the first step would still give 0.72
        // and hide a smaller target.
        o.nachgluehen = 0;  // the target alone
        if (f.vorher > 0) o.schritt({f.vorher, f.vorher, f.vorher});
        const auto h = o.schritt({f.jetzt, 0, 0});
        EXPECT_NEAR(h[0], f.ziel, 1e-5) << f.jetzt;
    }
}

// The block form gives the single calls' samples bit for bit, on both
// sides of the knob and in the bypass.
TEST(DJFilter, BloeckeGleichenEinzelnenAufrufen) {
    std::mt19937 zufall(3);
    std::uniform_real_distribution<float> verteilung(-1.0f, 1.0f);
    for (const double knopf : {-0.6, 0.0, 0.7}) {
        DJFilter a(48000.0), b(48000.0);
        a.wertSetzen(knopf);
        b.wertSetzen(knopf);
        std::vector<float> einzeln(512), bloecke(512);
        for (int block = 0; block < 40; ++block) {
            for (size_t k = 0; k < einzeln.size(); ++k) einzeln[k] = bloecke[k] = verteilung(zufall);
            a.blockAnfang(512);
            b.blockAnfang(512);
            for (float& x : einzeln) x = a.verarbeite(x);
            b.verarbeiteBlock(bloecke.data(), 512);
            ASSERT_EQ(std::memcmp(einzeln.data(), bloecke.data(), sizeof(float) * 512), 0) << knopf << " " << block;
        }
    }
}

// Filters run side by side give each filter's own single calls bit for
// bit: odd and even counts, more than one vector's worth, bypassed ones in
// between, blocks longer than the partner's scratch, and non-finite input.
TEST(DJFilter, GruppeGleichtEinzelnenFiltern) {
    std::mt19937 zufall(9);
    std::uniform_real_distribution<float> verteilung(-1.0f, 1.0f);
    for (const int64_t zahl : {1, 2, 3, 5, 8, 11}) {
        std::vector<DJFilter> einzeln, gruppe;
        for (int64_t i = 0; i < zahl; ++i) {
            einzeln.emplace_back(44100.0);
            gruppe.emplace_back(44100.0);
            // Even filters sit on the low-pass side, odd ones on the high-pass side or in the
            // bypass, and 0.03 * i makes the active knobs differ: -0.5, 0.63, -0.44, 0, -0.38.
            // Results swapped between filters would therefore show.
            const double knopf = i % 4 == 3 ? 0.0 : (i % 2 == 0 ? -0.5 : 0.6) + 0.03 * static_cast<double>(i);
            einzeln.back().wertSetzen(knopf);
            gruppe.back().wertSetzen(knopf);
        }
        // The filters live on through the four lengths, so state carries over from one group call
        // to the next. In the first block of 1 sample the knobs move only 1 / 1323 of their way
        // and stay in the dead zone, so the whole group is bypassed.
        for (const int64_t n : {1, 64, 257, 700}) {
            std::vector<std::vector<float>> a(static_cast<size_t>(zahl)), b(static_cast<size_t>(zahl));
            std::vector<float*> zeiger;
            for (int64_t i = 0; i < zahl; ++i) {
                auto& x = a[static_cast<size_t>(i)];
                x.resize(static_cast<size_t>(n));
                for (float& v : x) v = verteilung(zufall);
                if (i == 1 && n > 10) x[5] = std::numeric_limits<float>::infinity();
                if (i == 2 && n > 10) x[9] = std::numeric_limits<float>::quiet_NaN();
                b[static_cast<size_t>(i)] = x;
                zeiger.push_back(b[static_cast<size_t>(i)].data());
            }
            for (int64_t i = 0; i < zahl; ++i) {
                einzeln[static_cast<size_t>(i)].blockAnfang(n);
                gruppe[static_cast<size_t>(i)].blockAnfang(n);
                for (float& v : a[static_cast<size_t>(i)]) v = einzeln[static_cast<size_t>(i)].verarbeite(v);
            }
            // `blockAnfang` has already run for each filter, as before single calls. The buffers
            // are overwritten in place, pointer i belonging to filter i.
            DJFilter::gruppeVerarbeiten(gruppe.data(), zeiger.data(), zahl, n);
            for (int64_t i = 0; i < zahl; ++i)
                ASSERT_EQ(std::memcmp(a[static_cast<size_t>(i)].data(), b[static_cast<size_t>(i)].data(),
                                      sizeof(float) * static_cast<size_t>(n)),
                          0)
                    << zahl << " " << n << " " << i;
        }
    }
}

// The band splitter's block form leaves the levels of single calls.
TEST(Baender, BlockGleichtEinzelnenAufrufen) {
    Baender a(48000.0), b(48000.0);
    std::mt19937 zufall(4);
    std::uniform_real_distribution<float> verteilung(-1.0f, 1.0f);
    // An odd length leaves a remainder for a block form that takes samples two or more at a time
    // in powers of two.
    std::vector<float> x(333);
    for (int block = 0; block < 30; ++block) {
        for (float& v : x) v = verteilung(zufall);
        for (const float v : x) a.verarbeite(v);
        b.verarbeiteBlock(x.data(), static_cast<int64_t>(x.size()));
        a.blockEnde(static_cast<int64_t>(x.size()));
        b.blockEnde(static_cast<int64_t>(x.size()));
        ASSERT_EQ(a.pegel(), b.pegel()) << block;
    }
}
