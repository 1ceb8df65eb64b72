/*
 * Pins down the number helpers in Zahl: turning doubles into int64_t, modulo that is never
 * negative, overflow-checked arithmetic, and maxima over float vectors. Conversions come in two
 * forms: the plain ones stop the process on a value they cannot represent, while those ending in
 * Sicher return an empty result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Zahlen.h"

TEST(Zahlen, RundenHalbWegVonNull) {
    struct Fall { double x; int64_t erwartet; };
    // 2.5 gives 3, where rounding half to even would give 2.
    const Fall faelle[] = {{0.5, 1}, {-0.5, -1}, {1.5, 2}, {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {0.0, 0}};
    for (auto f : faelle) EXPECT_EQ(Zahl::gerundet(f.x), f.erwartet) << f.x;
}

TEST(Zahlen, AbschneidenZurNull) {
    EXPECT_EQ(Zahl::abgeschnitten(2.9), 2);
    EXPECT_EQ(Zahl::abgeschnitten(-2.9), -2);
    EXPECT_EQ(Zahl::abgerundet(-2.1), -3);
    EXPECT_FALSE(Zahl::abgeschnittenSicher(std::nan("")));
    // 1e19 is finite but above the int64_t maximum of about 9.22e18.
    EXPECT_FALSE(Zahl::abgeschnittenSicher(1e19));
    EXPECT_FALSE(Zahl::gerundetSicher(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(*Zahl::gerundetSicher(-9.5), -10);
}

TEST(Zahlen, UnendlichWandelnHaeltAn) {
    EXPECT_DEATH(Zahl::abgeschnitten(std::numeric_limits<double>::infinity()), "nicht endlich");
    EXPECT_DEATH(Zahl::gerundet(1e300), "Ueberlauf");
}

TEST(Zahlen, ModuloNichtNegativ) {
    EXPECT_EQ(Zahl::modulo(int64_t{-1}, int64_t{10}), 9);
    EXPECT_EQ(Zahl::modulo(int64_t{-10}, int64_t{10}), 0);
    EXPECT_EQ(Zahl::modulo(int64_t{23}, int64_t{10}), 3);
    EXPECT_DOUBLE_EQ(Zahl::modulo(-0.25, 1.0), 0.75);
    // A tiny negative value must not give exactly the length.
    EXPECT_LT(Zahl::modulo(-1e-20, 1.0), 1.0);
    // In double, -1e-20 + 1.0 rounds to 1.0, so adding the length alone would break the upper
    // bound.
    EXPECT_LT(Zahl::bruchteil(-1e-20), 1.0);
}

TEST(Zahlen, GepruefteArithmetik) {
    const int64_t gross = std::numeric_limits<int64_t>::max();
    EXPECT_FALSE(Zahl::summe(gross, 1));
    EXPECT_EQ(*Zahl::summe(-100, 50), -50);
    EXPECT_FALSE(Zahl::produkt(gross / 2, 3));
    EXPECT_FALSE(Zahl::differenz(std::numeric_limits<int64_t>::min(), 1));
}

TEST(Zahlen, MaximumLeerUndNaN) {
    std::vector<float> leer;
    EXPECT_EQ(Zahl::maximum(leer), 0.0f);
    EXPECT_EQ(Zahl::betragMaximum(leer), 0.0f);
    // The NaN is skipped, and -2.0 wins by magnitude though it loses by value.
    std::vector<float> mitNaN{0.5f, std::nanf(""), -2.0f, 0.75f};
    EXPECT_EQ(Zahl::maximum(mitNaN), 0.75f);
    EXPECT_EQ(Zahl::betragMaximum(mitNaN), 2.0f);
}
