#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#include "Darstellung.h"
#include "Fft.h"
#include "Testsignale.h"

TEST(Fft, NormiertesPeriodischesHannFenster) {
    const auto w = Fft::hannFenster(8);
    ASSERT_EQ(w.size(), 8u);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[4], 1.633f);  // periodic: the peak sits at N/2
    EXPECT_FLOAT_EQ(w[2], 0.8165f);
    EXPECT_FLOAT_EQ(w[1], w[7]);
    EXPECT_TRUE(Fft::hannFenster(0).empty());
}

TEST(Fft, GepackteSkalierung) {
    constexpr int64_t n = 1024;
    auto fft = Fft::Reell::fuer(n);
    ASSERT_TRUE(fft);
    std::vector<float> b(n / 2);

    // A sine of amplitude A on bin k: the plain DFT gives A N / 2, the packed one twice that.
    std::vector<float> x(n);
    for (int64_t i = 0; i < n; ++i) x[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 10 * i / n));
    fft->betraege(x, b);
    EXPECT_NEAR(b[10], 0.5f * n, 0.01f);
    EXPECT_NEAR(b[11], 0.0f, 0.01f);

    // Windowed, the gain of the normalised Hann window (mean 0.8165) applies,
    // with half of it on each neighbour.
    const auto w = Fft::hannFenster(n);
    for (int64_t i = 0; i < n; ++i) x[i] *= w[i];
    fft->betraege(x, b);
    EXPECT_NEAR(b[10], 0.8165f * 0.5f * n, 0.01f);
    EXPECT_NEAR(b[9], 0.8165f * 0.25f * n, 0.01f);

    // Bin 0 packs DC and Nyquist: (2 * sum, 2 * alternating sum).
    for (int64_t i = 0; i < n; ++i) x[i] = 0.25f + (i % 2 ? -0.5f : 0.5f);
    fft->betraege(x, b);
    EXPECT_NEAR(b[0], std::hypot(2 * 0.25f * n, 2 * 0.5f * n), 0.01f);
    EXPECT_NEAR(b[1], 0.0f, 0.01f);

    EXPECT_FALSE(Fft::Reell::fuer(1000));
    EXPECT_FALSE(Fft::Reell::fuer(2));
    EXPECT_FALSE(Fft::Reell::fuer(Fft::kHoechsteLaenge * 2));
}

// Ring renders run on several threads at once; plans are made under one lock
// and shared. Threads plan new lengths at the same time and then share them;
// every result must equal the single-threaded one.
TEST(Fft, GleichzeitigePlanungUndRechnung) {
    const auto w = Testsignal::rauschen(48000, 0.5f);
    std::vector<Spektralring> ringe;
    for (int64_t laenge : {32, 64, 128, 16384, 32768, 65536, 131072, 262144})
        ringe.emplace_back(8, laenge, 60, 12000, 60);
    const size_t anzahl = ringe.size();
    std::vector<std::vector<Ringdaten>> ergebnisse(anzahl);
    std::vector<std::thread> faeden;
    for (size_t t = 0; t < anzahl; ++t)
        faeden.emplace_back([&, t] {
            for (size_t runde = 0; runde < 3; ++runde)
                ergebnisse[t].push_back(ringe[(t + runde) % anzahl].berechne(w, 48000, 12));
        });
    for (auto& f : faeden) f.join();
    for (size_t t = 0; t < anzahl; ++t)
        for (size_t runde = 0; runde < 3; ++runde)
            EXPECT_EQ(ergebnisse[t][runde], ringe[(t + runde) % anzahl].berechne(w, 48000, 12)) << t << " " << runde;
}
