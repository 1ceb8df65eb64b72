// The synthetic camera: its pictures, their pace, and that an interruption
// and a close end a read at once.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Testbildkamera.h"

TEST(Testbildkamera, BilderImTakt) {
    Testbildkamera k(64, 48, 50.0);
    EXPECT_EQ(k.einrichten(), "Testbild");
    EXPECT_TRUE(k.lesen().isNull()) << "before oeffnen";
    ASSERT_TRUE(k.oeffnen());
    const auto start = std::chrono::steady_clock::now();
    QImage erstes;
    for (int i = 0; i < 6; ++i) {
        const QImage b = k.lesen();
        ASSERT_EQ(b.size(), QSize(64, 48));
        EXPECT_EQ(b.format(), QImage::Format_RGB32);
        if (i == 0) erstes = b;
    }
    // Six pictures at 50 a second: the first at once, then five periods.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
    // The bar moves from picture to picture; the same number, the same picture.
    EXPECT_NE(k.bild(0), k.bild(1));
    EXPECT_EQ(k.bild(0), erstes);
    EXPECT_EQ(k.bild(3), k.bild(3));
    k.schliessen();
    EXPECT_TRUE(k.lesen().isNull());
}

TEST(Testbildkamera, UnterbrechenBeendetDasLesen) {
    Testbildkamera k(32, 24, 1.0);
    ASSERT_TRUE(k.oeffnen());
    ASSERT_FALSE(k.lesen().isNull());
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        k.unterbrechen();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(k.lesen().isNull());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    t.join();
}
