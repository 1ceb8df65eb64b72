/*
 * Exercises the step that pulls the onsets of a loop onto a rhythmic grid, first through its plan
 * of slices to copy from source to target, then through the rendered samples. Tests that need no
 * special arguments call quantisiere and read the plan back as plain triples with schnitte. The
 * numbers share one setting: at 48 kHz and 120 BPM a beat is 24000 samples, the loop 96000 and a
 * sixteenth 6000. Slices begin 2 ms, or 96 samples, before their onset, so an onset at 24000 shows
 * up as 23904.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Quantisierung.h"
#include "Testsignale.h"

namespace S = Schlaganalyse;

namespace {

// The model's call: grid of sixteenths, moves of at most half a step, plan only.
S::Quantisierung quantisiere(std::span<const float> w, double rate, std::vector<Einsatz> e,
                             std::optional<std::vector<int64_t>> striche = std::nullopt, double hoechstens = 0.5,
                             bool nurPlan = true) {
    // A view into striche, which is taken by value and so stays alive until the call has returned.
    std::optional<std::span<const int64_t>> s;
    if (striche) s = *striche;
    return S::quantisieren(w, rate, 120, 4, hoechstens, S::Feinheit::standard, false, std::nullopt,
                           std::span<const Einsatz>(e), s, nurPlan);
}

struct Schnitt { int64_t ziel, quelle, laenge; };

std::vector<Schnitt> schnitte(const Schnittplan& p) {
    std::vector<Schnitt> s;
    for (int64_t i = 0; i < p.anzahl(); ++i) s.push_back({p.ziele[i], p.quellen[i], p.laengen[i]});
    return s;
}

// Has to sit in the namespace of Schnitt: the vector comparison and std::find look it up from
// inside std, by argument type.
bool operator==(const Schnitt& a, const Schnitt& b) {
    return a.ziel == b.ziel && a.quelle == b.quelle && a.laenge == b.laenge;
}

}  // namespace

TEST(Quantisierung, ZuWenigMaterialGibtKeinenPlan) {
    const std::vector<float> w(96000, 0.0f);
    const std::vector<Einsatz> vier{{0, 1}, {24000, 1}, {48000, 1}, {72000, 1}};
    const std::vector<Einsatz> drei{{0, 1}, {24000, 1}, {48000, 1}};
    struct Fall { std::span<const float> werte; double bpm; std::vector<Einsatz> e; };
    const Fall faelle[] = {{w, 0, vier}, {{}, 120, vier}, {w, 120, drei}};
    for (const auto& f : faelle) {
        const auto q = S::quantisieren(f.werte, 48000, f.bpm, 4, 0.5, S::Feinheit::standard, true, 4,
                                       std::span<const Einsatz>(f.e), std::nullopt, false);
        EXPECT_FALSE(q.plan);
        EXPECT_FALSE(q.werte);
        EXPECT_EQ(q.erkannt, static_cast<int64_t>(f.e.size()));
        EXPECT_EQ(q.verschoben + q.rasterPunkte + q.rasterMitSchlag + q.rasterStuecke, 0);
        EXPECT_EQ(q.mittlereKorrekturMs, 0);
    }
}

TEST(Quantisierung, AufDemRasterBewegtSichNichts) {
    for (double rate : {48000.0, 44100.0}) {
        const int64_t schlag = static_cast<int64_t>(rate / 2), n = 4 * schlag;
        const int64_t vorlauf = static_cast<int64_t>(0.002 * rate);
        const std::vector<float> w(static_cast<size_t>(n), 0.0f);
        const auto q = quantisiere(w, rate, {{0, 1}, {schlag, 1}, {2 * schlag, 1}, {3 * schlag, 1}});
        ASSERT_TRUE(q.plan);
        EXPECT_EQ(q.verschoben, 0);
        EXPECT_EQ(q.mittlereKorrekturMs, 0);
        EXPECT_EQ(q.rasterPunkte, 16);
        EXPECT_EQ(q.rasterMitSchlag, 4);
        std::vector<Schnitt> erwartet;
        // The slice of the onset at 0 would start at -96, so it wraps to 4 * 24000 - 96 = 95904
        // and comes last. That is why k runs from 1 to 4.
        for (int64_t k = 1; k <= 4; ++k) erwartet.push_back({k * schlag - vorlauf, k * schlag - vorlauf, schlag});
        EXPECT_EQ(schnitte(*q.plan), erwartet) << rate;
    }
}

TEST(Quantisierung, EinrastenNahAmRaster) {
    // 1 ms is 48 samples at 48 kHz and 44.1 at 44.1 kHz; half a sixteenth is the limit.
    struct Fall {
        const char* was;
        double rate;
        std::vector<Einsatz> e;
        double hoechstens;
        int64_t verschoben;
        double korrekturMs;
    };
    // The onset at 26000 is 2000 samples off: a limit of 0.25 allows 1500, one of 0.5 allows 3000.
    // The mean correction counts moved onsets alone, so a single move of 60 gives 60 / 48 = 1.25
    // ms although four onsets take part. An onset that stays or loses its grid point still keeps
    // its slice.
    const std::vector<Fall> faelle = {
        {"30 daneben bleibt", 48000, {{0, 1}, {24030, 1}, {48000, 1}, {72000, 1}}, 0.5, 0, 0},
        {"60 daneben rastet", 48000, {{0, 1}, {24060, 1}, {48000, 1}, {72000, 1}}, 0.5, 1, 1.25},
        {"30 daneben bleibt 44.1", 44100, {{0, 1}, {22080, 1}, {44100, 1}, {66150, 1}}, 0.5, 0, 0},
        {"60 daneben rastet 44.1", 44100, {{0, 1}, {22110, 1}, {44100, 1}, {66150, 1}}, 0.5, 1, 60 / 44.1},
        {"der Staerkere gewinnt", 48000, {{0, 1}, {23940, 0.5f}, {24060, 1}, {48000, 1}, {72000, 1}}, 0.5, 1, 1.25},
        {"zu weit", 48000, {{0, 1}, {26000, 1}, {48000, 1}, {72000, 1}}, 0.25, 0, 0},
        {"weit genug", 48000, {{0, 1}, {26000, 1}, {48000, 1}, {72000, 1}}, 0.5, 1, 2000 / 48.0},
    };
    for (const auto& f : faelle) {
        const int64_t n = static_cast<int64_t>(2 * f.rate);
        const auto q = quantisiere(std::vector<float>(static_cast<size_t>(n), 0.0f), f.rate, f.e, std::nullopt, f.hoechstens);
        ASSERT_TRUE(q.plan) << f.was;
        EXPECT_EQ(q.verschoben, f.verschoben) << f.was;
        EXPECT_DOUBLE_EQ(q.mittlereKorrekturMs, f.korrekturMs) << f.was;
        EXPECT_EQ(q.plan->anzahl(), static_cast<int64_t>(f.e.size())) << f.was;
    }
}

TEST(Quantisierung, StaerkererBeschlagnahmtRasterpunkt) {
    const auto q = quantisiere(std::vector<float>(96000, 0.0f), 48000,
                               {{0, 1}, {23940, 0.5f}, {24060, 1}, {48000, 1}, {72000, 1}});
    ASSERT_TRUE(q.plan);
    // The strong onset's slice now starts on the grid point; the weak one stays.
    const auto s = schnitte(*q.plan);
    // Length is measured in the source, up to the next onset: 23940 here and 120 for the weak one,
    // although the weak slice has just 60 samples of room at its target.
    EXPECT_NE(std::find(s.begin(), s.end(), Schnitt{24000 - 96, 24060 - 96, 48000 - 24060}), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), Schnitt{23940 - 96, 23940 - 96, 120}), s.end());
}

TEST(Quantisierung, Verzerrt) {
    // Positions scale linearly between neighbouring lines onto even beats. 39000 is halfway from
    // 30000 to 48000, so it lands halfway from 24000 to 48000, at 36000. Positions outside the
    // loop wrap first: -12000 becomes 84000.
    const std::vector<int64_t> striche{0, 30000, 48000, 72000};
    struct Fall { int64_t p; double erwartet; };
    const Fall faelle[] = {{0, 0}, {15000, 12000}, {30000, 24000}, {39000, 36000}, {84000, 84000},
                           {-12000, 84000}, {96000 + 15000, 12000}};
    for (auto f : faelle) EXPECT_DOUBLE_EQ(S::verzerrt(f.p, striche, 96000), f.erwartet) << f.p;
    // A line before the loop start: the cycle begins there.
    EXPECT_DOUBLE_EQ(S::verzerrt(95950, std::vector<int64_t>{-100, 24000, 48000, 72000}, 96000), 24000.0 * 50 / 24100);
    // Invalid lists map nothing.
    EXPECT_DOUBLE_EQ(S::verzerrt(15000, std::vector<int64_t>{0, 0}, 96000), 15000);
    // This line plus the loop length would overflow int64_t, so the list counts as invalid and the
    // position comes back as it went in.
    EXPECT_DOUBLE_EQ(S::verzerrt(15000, std::vector<int64_t>{std::numeric_limits<int64_t>::max() - 5}, 96000), 15000);
}

TEST(Quantisierung, MitTaktstrichen) {
    // Line 1 sits at 30000 instead of 24000; the onset at 15000 maps to 12000
    // and the one just after line 1 is dropped in favour of the line.
    const auto q = quantisiere(std::vector<float>(96000, 0.0f), 48000, {{15000, 0.5f}, {30100, 0.9f}},
                               std::vector<int64_t>{0, 30000, 48000, 72000});
    ASSERT_TRUE(q.plan);
    EXPECT_EQ(q.erkannt, 2);
    EXPECT_EQ(q.verschoben, 2);
    EXPECT_DOUBLE_EQ(q.mittlereKorrekturMs, (6000 + 3000) / 48.0 / 2);
    EXPECT_EQ(q.rasterPunkte, 16);
    EXPECT_EQ(q.rasterMitSchlag, 5);
    // The last slice runs over the loop end up to the onset at 15000 in the next round, hence its
    // length of 15000.
    const std::vector<Schnitt> erwartet = {
        {12000 - 96, 15000 - 96, 15000}, {24000 - 96, 30000 - 96, 18000}, {48000 - 96, 48000 - 96, 24000},
        {72000 - 96, 72000 - 96, 24000}, {96000 - 96, 96000 - 96, 15000}};
    EXPECT_EQ(schnitte(*q.plan), erwartet);

    // Invalid bar lines count as none: then two onsets are too few.
    EXPECT_FALSE(quantisiere(std::vector<float>(96000, 0.0f), 48000, {{15000, 0.5f}, {30100, 0.9f}},
                             std::vector<int64_t>{0, 0})
                     .plan);
}

TEST(Quantisierung, RasterSchnitte) {
    const std::vector<Einsatz> e{{0, 1}, {24000, 1}, {48000, 1}, {72000, 1}};
    const auto q = S::quantisieren(std::vector<float>(96000, 0.0f), 48000, 120, 1, 0.5, S::Feinheit::standard, true, 4,
                                   std::span<const Einsatz>(e), std::nullopt, true);
    ASSERT_TRUE(q.plan);
    EXPECT_EQ(q.rasterStuecke, 12);
    const auto s = schnitte(*q.plan);
    // Stops on a wrong size, because the loop below reads indices 3 to 6. The four pieces of a
    // beat all end at the same source sample: 23904 + 24000 and 29904 + 18000 are both 47904.
    ASSERT_EQ(s.size(), 16u);
    // Each beat: its own slice and three more at a quarter, half and three
    // quarters (the first three targets belong to the beat that wraps).
    for (int64_t k = 0; k < 4; ++k)
        EXPECT_EQ(s[static_cast<size_t>(3 + k)], (Schnitt{23904 + 6000 * k, 23904 + 6000 * k, 24000 - 6000 * k}));
}

TEST(Quantisierung, GerenderteSchleife) {
    // With a loop of ones each output sample is the gain applied there, so gaps and fades can be
    // read off directly.
    const std::vector<float> eins(96000, 1.0f);
    const std::vector<Einsatz> e{{0, 1}, {24060, 1}, {48000, 1}, {72000, 1}};
    const auto q = quantisiere(eins, 48000, e, std::nullopt, 0.5, false);
    ASSERT_TRUE(q.werte);
    const auto& w = *q.werte;
    ASSERT_EQ(w.size(), eins.size());
    EXPECT_EQ(w[30000], 1.0f);
    // The moved slice is 60 samples shorter than its new place: a silent gap.
    for (int64_t j = 47844; j < 47904; ++j) EXPECT_EQ(w[static_cast<size_t>(j)], 0.0f) << j;
    EXPECT_EQ(w[23904], 0.0f);  // fade-in starts at 0
    // The slice before it is cut short and fades out.
    EXPECT_LT(w[23903], 0.01f);

    // Samples come back only if rendering is wanted and something moved: the first call asks for
    // the plan alone, the second has its onsets on the grid already.
    EXPECT_FALSE(quantisiere(eins, 48000, e, std::nullopt, 0.5, true).werte);
    EXPECT_FALSE(quantisiere(eins, 48000, {{0, 1}, {24000, 1}, {48000, 1}, {72000, 1}}, std::nullopt, 0.5, false).werte);
}

TEST(Quantisierung, ErkenntEinsaetzeSelbst) {
    std::vector<int64_t> stellen;
    // Every second click is 90 samples late, over the 48 that are ignored and well under half a
    // sixteenth, so four of the eight move.
    for (int64_t k = 0; k < 8; ++k) stellen.push_back(k * 12000 + (k % 2 ? 90 : 0));
    const auto w = Testsignal::klicks(96000, stellen);
    const auto feinheit = S::Feinheit::autoslice(0.5);
    const auto e = S::einsaetze(w, 48000, feinheit);
    ASSERT_EQ(e.size(), 8u);
    const auto selbst = S::quantisieren(w, 48000, 120, 4, 0.5, feinheit, false, std::nullopt, std::nullopt, std::nullopt, true);
    const auto gegeben = S::quantisieren(w, 48000, 120, 4, 0.5, feinheit, false, std::nullopt, std::span<const Einsatz>(e),
                                         std::nullopt, true);
    EXPECT_EQ(selbst.erkannt, 8);
    EXPECT_EQ(selbst.verschoben, 4);
    EXPECT_EQ(selbst.plan, gegeben.plan);
}
