// The effect worker without any GPU device (the test runs with a driver
// path that holds no driver): the effect list is empty, the start error
// holds the reason, and pictures come back unprocessed.

#include <gtest/gtest.h>

#include <future>

#include "Videobildgeber.h"

namespace {

TEST(VideoOhneGeraet, LeereListeStartfehlerUndUnbearbeiteteBilder) {
    Videobildgeber geber;  // every effect of the library
    std::promise<Videobildgeber::Liste> p;
    auto f = p.get_future();
    geber.vorbereiten([&](Videobildgeber::Liste l) { p.set_value(std::move(l)); });
    EXPECT_TRUE(f.get().empty());
    const auto fehler = geber.startFehler();
    ASSERT_TRUE(fehler);
    EXPECT_FALSE(fehler->empty());

    QImage q(8, 8, QImage::Format_RGB32);
    q.fill(Qt::red);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(geber.bild(q, std::string("Blur"), 1.0f, 0.0, {}).cacheKey(), q.cacheKey());
        geber.abwarten();
        EXPECT_FALSE(geber.beschaeftigt());
    }
    EXPECT_EQ(geber.zaehler().auftraege, 3);
    EXPECT_EQ(geber.zaehler().ergebnisse, 0);
}

}  // namespace
