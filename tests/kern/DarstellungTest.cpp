#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Darstellung.h"
#include "Testsignale.h"

namespace {

const Spektralring kSpektrum(24, 1024, 60, 12000, 60);

float anteil(const Ringdaten& d, int64_t band) {
    float s = 0;
    for (int64_t i = 0; i < d.segmente; ++i) s += d.wert(i, band);
    return s / static_cast<float>(d.segmente);
}

}  // namespace

TEST(Ringdarstellung, NamenUndLeereEingaben) {
    const Wellenformring welle;
    const Farbwellenring farbe;
    const Ringdarstellung* alle[] = {&welle, &kSpektrum, &farbe};
    const char* namen[][2] = {{"wellenform", "Wellenform"}, {"spektrum", "Spektrum"}, {"farbwelle", "Farbwelle"}};
    const std::vector<float> etwas(1000, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(alle[i]->name(), namen[i][0]);
        EXPECT_EQ(alle[i]->titel(), namen[i][1]);
        EXPECT_EQ(alle[i]->berechne({}, 48000, 360), Ringdaten::leer);
        EXPECT_EQ(alle[i]->berechne(etwas, 48000, 0), Ringdaten::leer);
    }
    EXPECT_EQ(kSpektrum.berechne(std::vector<float>{0.5f}, 48000, 360), Ringdaten::leer);
    EXPECT_EQ(Spektralring(24, 1000, 60, 12000, 60).berechne(etwas, 48000, 360), Ringdaten::leer);
}

TEST(Ringdarstellung, Wellenform) {
    // Ten samples into 360 segments: every segment gets at least one sample.
    std::vector<float> zehn;
    for (int i = 1; i <= 10; ++i) zehn.push_back(0.1f * static_cast<float>(i));
    const auto d = Wellenformring().berechne(zehn, 48000, 360);
    EXPECT_EQ(d.segmente, 360);
    EXPECT_EQ(d.baender, 1);
    EXPECT_EQ(d.art, "");
    ASSERT_EQ(d.werte.size(), 360u);
    for (float v : d.werte) EXPECT_NE(std::find(zehn.begin(), zehn.end(), v), zehn.end());
    EXPECT_EQ(d.werte.front(), zehn.front());
    EXPECT_EQ(d.werte.back(), zehn.back());

    // Full scale and beyond show as 1.
    const auto laut = Wellenformring().berechne(std::vector<float>{1.0f, -1.0f, 3.0f, -0.5f}, 48000, 4);
    EXPECT_EQ(laut.werte, (std::vector<float>{1, 1, 1, 0.5f}));
}

TEST(Ringdarstellung, FarbwelleAnteile) {
    for (double rate : {48000.0, 44100.0}) {
        // Low tones go to the low share. The two cascaded low-passes shift the
        // phase of a 100 Hz tone enough that about half of it lands in the
        // middle share, so it leads only narrowly there; at 40 Hz it dominates.
        // Eight long segments, so each holds whole periods.
        struct Fall { double frequenz; float mindestens; };
        for (auto f : {Fall{40, 0.85f}, Fall{100, 0.5f}}) {
            std::vector<float> bass(static_cast<size_t>(rate), 0.0f);
            Testsignal::sinus(bass, f.frequenz, rate, 0.5f);
            const auto b = Farbwellenring().berechne(bass, rate, 8);
            EXPECT_EQ(b.art, "farbwelle");
            EXPECT_EQ(b.baender, 4);
            EXPECT_GT(anteil(b, 1), f.mindestens) << rate << " " << f.frequenz;
            EXPECT_GT(anteil(b, 1), anteil(b, 2));
            float spitze = 0;
            for (int64_t s = 0; s < b.segmente; ++s) spitze = std::max(spitze, b.wert(s, 0));
            EXPECT_NEAR(spitze, 0.5f, 1e-3f);
        }

        const auto r = Farbwellenring().berechne(Testsignal::rauschen(static_cast<int64_t>(rate), 0.5f), rate, 360);
        EXPECT_GT(anteil(r, 3), 0.8f) << rate;  // the high band counts four times
        for (int64_t s = 0; s < r.segmente; ++s)
            EXPECT_NEAR(r.wert(s, 1) + r.wert(s, 2) + r.wert(s, 3), 1.0f, 1e-5f);
    }
    const auto still = Farbwellenring().berechne(std::vector<float>(48000, 0.0f), 48000, 360);
    EXPECT_EQ(still.werte, std::vector<float>(360 * 4, 0.0f));
}

// Levels must follow the analysis' window and scaling: a sine of amplitude A on
// one FFT bin reads 0.8165 A in its own band and half that in the band just
// below, whose edges fall on the neighbouring bin. A factor 2 or a plain Hann
// window would move these by 6 or 4 dB.
TEST(Ringdarstellung, SpektrumPegel) {
    for (double rate : {48000.0, 44100.0}) {
        const double frequenz = 2 * rate / 1024;  // bin 2: band 3 alone at both rates
        std::vector<float> w(1024 * 47, 0.0f);
        Testsignal::sinus(w, frequenz, rate, 0.5f);
        const auto d = kSpektrum.berechne(w, rate, 360);
        ASSERT_EQ(d.werte.size(), 360u * 24);
        const auto wert = [](double betrag) { return static_cast<float>((20 * std::log10(betrag) + 60) / 60); };
        for (int64_t s : {0, 100, 359}) {
            EXPECT_NEAR(d.wert(s, 3), wert(0.8165 * 0.5), 1e-4f) << rate;
            EXPECT_NEAR(d.wert(s, 0), wert(0.8165 * 0.25), 1e-4f) << rate;
            EXPECT_EQ(d.wert(s, 0), d.wert(s, 1));  // low bands on the same bin still cover one bin each
            EXPECT_EQ(d.wert(s, 23), 0.0f);
        }
    }
    EXPECT_EQ(kSpektrum.berechne(std::vector<float>(48000, 0.0f), 48000, 360).werte, std::vector<float>(360 * 24, 0.0f));
}

TEST(Ringdaten, WertSegmentMajor) {
    Ringdaten d{3, 4, {}, ""};
    for (int i = 0; i < 12; ++i) d.werte.push_back(static_cast<float>(i));
    EXPECT_EQ(d.wert(2, 1), 9.0f);
    EXPECT_DEATH(d.wert(3, 0), "ausserhalb");
    EXPECT_DEATH(d.wert(0, 4), "ausserhalb");
}

// The colour wave runs its four filter chains side by side; the result must
// equal the plain order: each filter settled, then run, one after another.
// Both with following segments and with more segments than samples.
TEST(Ringdarstellung, FarbwelleWieEinfacheReihenfolge) {
    const double rate = 44100;
    const auto tiefpass = [&](const std::vector<float>& ein, double grenze) {
        const float k = static_cast<float>(std::exp(-2 * std::numbers::pi * grenze / rate));
        float y = 0;
        for (float v : ein) y = k * y + (1.0f - k) * v;
        std::vector<float> aus;
        for (float v : ein) aus.push_back(y = k * y + (1.0f - k) * v);
        return aus;
    };
    struct Fall { int64_t laenge, segmente; };  // lengths whose segment steps are exact
    for (auto f : {Fall{30000, 6}, Fall{10, 20}}) {
        auto x = Testsignal::rauschen(f.laenge, 0.3f);
        Testsignal::sinus(x, 80, rate, 0.4f);
        const auto tief = tiefpass(tiefpass(x, 200), 200);
        const auto mitte = tiefpass(tiefpass(x, 2500), 2500);
        const auto d = Farbwellenring().berechne(x, rate, f.segmente);
        for (int64_t s = 0; s < f.segmente; ++s) {
            const int64_t a = s * f.laenge / f.segmente;
            const int64_t b = std::max(a + 1, (s + 1) * f.laenge / f.segmente);
            float et = 0, em = 0, eh = 0, spitze = 0;
            for (size_t j = static_cast<size_t>(a); j < static_cast<size_t>(b); ++j) {
                et += tief[j] * tief[j];
                em += (mitte[j] - tief[j]) * (mitte[j] - tief[j]);
                eh += (x[j] - mitte[j]) * (x[j] - mitte[j]);
                spitze = std::max(spitze, std::fabs(x[j]));
            }
            eh *= 4.0f;
            const float gesamt = et + em + eh;
            EXPECT_EQ(d.wert(s, 0), std::min(spitze, 1.0f));
            EXPECT_EQ(d.wert(s, 1), et / gesamt) << f.laenge << " " << s;
            EXPECT_EQ(d.wert(s, 2), em / gesamt);
            EXPECT_EQ(d.wert(s, 3), eh / gesamt);
        }
    }
}

TEST(Ringdarstellung, UnbrauchbareZahlenHaltenNichtAn) {
    const double nan = std::nan("");
    std::vector<float> w = Testsignal::rauschen(5000, 0.5f);
    w[100] = static_cast<float>(nan);
    for (double rate : {nan, 0.0, -48000.0}) {
        EXPECT_EQ(Farbwellenring().berechne(w, rate, 360), Ringdaten::leer);
        EXPECT_EQ(kSpektrum.berechne(w, rate, 360), Ringdaten::leer);
    }
    EXPECT_EQ(Spektralring(24, 1024, nan, 12000, 60).berechne(w, 48000, 360), Ringdaten::leer);
    EXPECT_EQ(Spektralring(0, 1024, 60, 12000, 60).berechne(w, 48000, 360), Ringdaten::leer);
    // A NaN sample is skipped by the peak and gives level 0 where it spreads.
    const auto s = kSpektrum.berechne(w, 48000, 360);
    for (float v : s.werte) EXPECT_TRUE(v >= 0.0f && v <= 1.0f);
    EXPECT_GT(Wellenformring().berechne(w, 48000, 360).werte[7], 0.0f);
}
