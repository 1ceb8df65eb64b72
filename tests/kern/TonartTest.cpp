/*
 * Feeds synthetic chords to Tonart::schaetzen and checks the twelve chroma values and the optional
 * key name it returns. toene builds the input by calling Testsignal::sinus for each frequency on
 * one zeroed buffer, and dreiGroesste reduces a chroma to its three strongest pitch classes, so
 * that a triad can be compared as a set. Further cases cover unclear, too short and silent input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Testsignale.h"
#include "Tonart.h"

namespace {

std::vector<float> toene(int64_t laenge, double rate, const std::vector<double>& frequenzen) {
    std::vector<float> w(static_cast<size_t>(laenge), 0.0f);
    for (double f : frequenzen) Testsignal::sinus(w, f, rate, 0.3f);
    return w;
}

// Pitch classes of the three largest chroma values, ascending.
std::vector<int> dreiGroesste(const std::vector<float>& chroma) {
    std::vector<int> k(12);
    for (int i = 0; i < 12; ++i) k[i] = i;
    // Equal values keep their ascending order, so a tie gives the same classes on each run.
    std::stable_sort(k.begin(), k.end(), [&](int a, int b) { return chroma[a] > chroma[b]; });
    k.resize(3);
    std::sort(k.begin(), k.end());
    return k;
}

}  // namespace

TEST(Tonart, Dreiklaenge) {
    struct Fall { const char* was; std::vector<double> frequenzen; std::optional<std::string> name; std::vector<int> klassen; };
    const std::vector<Fall> faelle = {
        {"A-Dur", {440, 554.365, 659.255}, "A", {1, 4, 9}},
        {"a-Moll", {440, 523.251, 659.255}, "Am", {0, 4, 9}},
        // Tones at 27.5 Hz and 4 kHz lie outside 55 ... 2000 Hz and change nothing.
        {"A-Dur mit Toenen ausserhalb", {440, 554.365, 659.255, 27.5, 4000}, "A", {1, 4, 9}},
    };
    for (double rate : {48000.0, 44100.0}) {
        for (const auto& f : faelle) {
            const auto s = Tonart::schaetzen(toene(static_cast<int64_t>(2 * rate), rate, f.frequenzen), rate);
            ASSERT_EQ(s.chroma.size(), 12u) << f.was;
            // The chroma is scaled to its largest value, so the exact comparison with 1 holds.
            EXPECT_EQ(*std::max_element(s.chroma.begin(), s.chroma.end()), 1.0f);
            EXPECT_EQ(s.name, f.name) << f.was << " " << rate;
            EXPECT_EQ(dreiGroesste(s.chroma), f.klassen) << f.was << " " << rate;
        }
    }
    const auto ohne = Tonart::schaetzen(toene(96000, 48000, {440, 554.365, 659.255}), 48000);
    const auto mit = Tonart::schaetzen(toene(96000, 48000, {440, 554.365, 659.255, 27.5, 4000}), 48000);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(mit.chroma[i], ohne.chroma[i], 1e-3f);
}

TEST(Tonart, UnklaresUndZuKurzes) {
    // A tritone fits no key profile well: the chroma stands, the name does not.
    const auto tritonus = Tonart::schaetzen(toene(96000, 48000, {261.63, 369.99}), 48000);
    EXPECT_EQ(tritonus.chroma.size(), 12u);
    EXPECT_FALSE(tritonus.name);

    // At 4095 samples, one fewer than the next case, the result is a default-constructed estimate.
    EXPECT_EQ(Tonart::schaetzen(toene(4095, 48000, {440}), 48000), Tonart::Schaetzung{});
    // One frame, wrapped twice round the loop: a tone that repeats with the loop.
    EXPECT_EQ(Tonart::schaetzen(toene(4096, 48000, {38 * 48000 / 4096.0}), 48000).chroma.size(), 12u);
    EXPECT_EQ(Tonart::schaetzen(std::vector<float>(96000, 0.0f), 48000), Tonart::Schaetzung{});
}

TEST(Tonart, Namen) {
    EXPECT_EQ(Tonart::namen[1], "C\u266F");
    EXPECT_EQ(Tonart::namen[10], "B\u266D");
}
