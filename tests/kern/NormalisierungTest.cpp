/*
 * Checks on worked values how normalisiere scales a buffer in place towards a target peak, and
 * when it gives no factor.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Normalisierung.h"

TEST(Normalisierung, BeispieleAusDemEntwurf) {
    std::vector<float> a{0.5f, -0.25f};
    auto g = Normalisierung::normalisiere(a, Normalisierung::ziel);
    ASSERT_TRUE(g);
    // The peak is 0.5, so the factor is 0.891 / 0.5 = 1.782.
    EXPECT_FLOAT_EQ(*g, 1.782f);
    EXPECT_FLOAT_EQ(a[0], 0.891f);
    EXPECT_FLOAT_EQ(a[1], -0.4455f);

    std::vector<float> leise{0.00001f};
    EXPECT_FALSE(Normalisierung::normalisiere(leise, Normalisierung::ziel));
    // Without a factor the samples must stay as they were.
    EXPECT_EQ(leise[0], 0.00001f);

    std::vector<float> klein{0.01f};
    auto g2 = Normalisierung::normalisiere(klein, Normalisierung::ziel);
    ASSERT_TRUE(g2);
    EXPECT_EQ(*g2, 20.0f);  // capped, not 89.1
    EXPECT_FLOAT_EQ(klein[0], 0.2f);

    std::vector<float> leer;
    EXPECT_FALSE(Normalisierung::normalisiere(leer, Normalisierung::ziel));
    EXPECT_FALSE(Normalisierung::faktor(0.0001f, 0.891f));
    EXPECT_FLOAT_EQ(Normalisierung::dezibel(10.0f), 20.0f);
}
