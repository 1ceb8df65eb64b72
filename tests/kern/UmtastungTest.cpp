/*
 * Checks linear resampling in three forms: Umtastung::linear returns a new vector, optionally
 * capped in length, linearIn fills memory the caller provides, and laenge gives the output length
 * alone. The tests fix the length rule, n * nach / von rounded half away from zero, the unchanged
 * copy returned for unusable rates, and the agreement between the forms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Umtastung.h"

TEST(Umtastung, BeispieleUndRundung) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Fall {
        std::vector<float> werte;
        double von, nach;
        std::vector<float> erwartet;
    };
    // Output sample i is read at input position i * von / nach: from 1 to 2 the four outputs sit
    // at 0, 0.5, 1 and 1.5, and the last one holds the final input value.
    const Fall faelle[] = {
        {{0, 1}, 1, 2, {0, 0.5f, 1, 1}},
        {{0, 1, 2, 3}, 2, 1, {0, 2}},
        {{0, 1, 2}, 2, 1, {0, 2}},           // 1.5 samples round half away from zero to 2
        {{4}, 1, 2.5, {4, 4, 4}},            // 2.5 -> 3, held at the last sample
        {{0, 1}, 48000, 48000, {0, 1}},      // equal rates: unchanged
        {{0, 1}, 0, 48000, {0, 1}},          // not positive: unchanged
        {{0, 1}, 48000, -1, {0, 1}},
        {{0, 1}, nan, 48000, {0, 1}},
        {{0, 1}, 48000, inf, {0, 1}},        // no usable rate either
        {{}, 44100, 48000, {}},
        {{1, 2, 3}, 48000, 1, {}},           // rounds to no sample at all
    };
    for (const Fall& f : faelle) EXPECT_EQ(Umtastung::linear(f.werte, f.von, f.nach), f.erwartet) << f.von << " -> " << f.nach;
}

TEST(Umtastung, LaengeFolgtDemRatenverhaeltnis) {
    struct Fall { int64_t n; double von, nach; int64_t m; };
    // 512 * 48000 / 44100 = 557.28, which rounds to 557.
    const Fall faelle[] = {{44100, 44100, 48000, 48000}, {48000, 48000, 44100, 44100}, {512, 44100, 48000, 557}};
    for (auto f : faelle) {
        std::vector<float> werte(static_cast<size_t>(f.n));
        for (size_t i = 0; i < werte.size(); ++i) werte[i] = std::sin(0.01f * static_cast<float>(i));
        const auto aus = Umtastung::linear(werte, f.von, f.nach);
        ASSERT_EQ(static_cast<int64_t>(aus.size()), f.m);
        // Interpolation stays between the neighbours: a smooth signal is kept.
        for (size_t i = 0; i + 1 < aus.size(); ++i) {
            const double t = static_cast<double>(i) * f.von / f.nach;
            // A straight line across one step of 0.01 rad misses the sine by at most 0.01 * 0.01 /
            // 8 = 1.25e-5, so 1e-4 leaves room for float rounding.
            EXPECT_NEAR(aus[i], std::sin(0.01 * t), 1e-4) << i;
        }
    }
}

TEST(Umtastung, DeckelBegrenztDieAusgabe) {
    const std::vector<float> eins{0.5f, 0.25f};
    // A header rate of 1 Hz would ask for 96000 samples per input sample.
    struct Fall { double von; std::optional<int64_t> hoechstens; size_t erwartet; };
    // A negative cap counts as zero. The rate 1e-300 asks for about 1e305 samples, beyond int64_t,
    // and must still end at the cap, while 24000 needs only 4 and stays below it.
    const Fall faelle[] = {{1, 100, 100}, {1, 0, 0}, {1, -3, 0}, {1e-300, 1000, 1000}, {24000, 100, 4}};
    for (auto f : faelle) {
        const auto aus = Umtastung::linear(eins, f.von, 48000, f.hoechstens);
        ASSERT_EQ(aus.size(), f.erwartet) << f.von;
        if (!aus.empty()) {
            EXPECT_EQ(aus[0], 0.5f);
        }
    }
}

// The non-allocating form writes what `linear` returns, cut to the room given.
TEST(Umtastung, InVorhandenenSpeicher) {
    std::vector<float> w(511);
    for (size_t i = 0; i < w.size(); ++i) w[i] = std::sin(static_cast<float>(i) * 0.1f);
    struct Fall {
        double von, nach;
        size_t platz;
    };
    const Fall faelle[] = {{44100, 48000, 1000}, {48000, 44100, 1000}, {48000, 48000, 1000},
                           {44100, 48000, 300},  {22050, 96000, 4000}, {48000, 0, 1000}};
    for (const auto& f : faelle) {
        const auto erwartet = Umtastung::linear(w, f.von, f.nach);
        // -7 lies outside the sine's range, so a slot left unwritten cannot match.
        std::vector<float> ziel(f.platz, -7.0f);
        const int64_t n = Umtastung::linearIn(w, f.von, f.nach, ziel);
        ASSERT_EQ(n, static_cast<int64_t>(std::min(erwartet.size(), f.platz))) << f.von << " " << f.nach;
        for (int64_t i = 0; i < n; ++i) ASSERT_EQ(ziel[i], erwartet[i]) << f.von << " " << f.nach << " bei " << i;
        // The length ignores the room: 511 samples from 44100 to 48000 give 556 even when only 300
        // fit.
        EXPECT_EQ(Umtastung::laenge(511, f.von, f.nach), static_cast<int64_t>(erwartet.size()));
    }
}
