// Ring images through the model: the display list, when a ring is drawn
// again and what a finished render publishes; and the demo loops.

#include <gtest/gtest.h>

#include "DateiHilfen.h"
#include "Einstellungen.h"
#include "ModellHilfen.h"

using modell::Aufbau;

namespace {

class AppModellRingTest : public ::testing::Test {
protected:
    void SetUp() override { modell::einstellungenLeeren(); }
    void TearDown() override { modell::einstellungenLeeren(); }
};

int64_t fassung(Aufbau& a, int64_t i) {
    return a.m->tonmaschine().momentaufnahme().spuren[static_cast<size_t>(i)].fassung;
}

// Ticks until the track's ring is published for `version` (or 10 s pass).
bool gezeichnet(Aufbau& a, int64_t i, int64_t version) {
    a.m->tick();
    return dateien::warten([&] { return a.m->spur(i).fassung == version; });
}

}  // namespace

TEST_F(AppModellRingTest, DarstellungsNamen) {
    auto a = modell::gestartet();
    const std::vector<std::pair<std::string, std::string>> erwartet = {
        {"wellenform", "Wellenform"}, {"farbwelle", "Farbwelle"}, {"spektrum", "Spektrum"}};
    EXPECT_EQ(a->m->darstellungsNamen(), erwartet);
}

TEST_F(AppModellRingTest, FrischeMarken) {
    auto a = modell::gestartet();
    AppModell& m = *a->m;
    m.werteLaden(0, modell::rauschen(48000, 31), false);
    const int64_t v1 = fassung(*a, 0);
    ASSERT_TRUE(gezeichnet(*a, 0, v1));
    EXPECT_EQ(m.spur(0).ringName, "wellenform-farbig");
    EXPECT_EQ(m.spur(0).ring.size(), QSize(640, 640));
    EXPECT_TRUE(m.spur(0).chroma.empty() || m.spur(0).chroma.size() == 12u);
    // Renders run side by side: the empty track's may finish later.
    EXPECT_TRUE(dateien::warten([&] { return m.spur(1).fassung == fassung(*a, 1); }))
        << "an empty track gets its empty ring too";
    EXPECT_TRUE(m.spur(1).chroma.empty());
    EXPECT_FALSE(m.spur(1).tonart.has_value());

    // Current rings are not drawn again.
    const qint64 bild = m.spur(0).ring.cacheKey();
    for (int i = 0; i < 3; ++i) m.tick();
    dateien::warten([] { return false; }, 200);
    EXPECT_EQ(m.spur(0).ring.cacheKey(), bild);

    // Another display, then the plain colours: each time drawn again.
    m.darstellungSetzen("spektrum");
    EXPECT_EQ(m.spur(0).fassung, -1);
    ASSERT_TRUE(gezeichnet(*a, 0, v1));
    EXPECT_EQ(m.spur(0).ringName, "spektrum-farbig");
    EXPECT_NE(m.spur(0).ring.cacheKey(), bild);
    Einstellungen::farbigeTeller.schreiben(false);
    m.ringeVeralten();
    ASSERT_TRUE(gezeichnet(*a, 0, v1));
    EXPECT_EQ(m.spur(0).ringName, "spektrum");

    // A display that is not registered draws nothing and marks nothing.
    m.darstellungSetzen("gibtsnicht");
    m.tick();
    dateien::warten([] { return false; }, 200);
    EXPECT_EQ(m.spur(0).fassung, -1);
    EXPECT_EQ(m.spur(0).ringName, "spektrum");

    // Content that changes during a render: the render publishes the
    // version it started with, the next tick draws the new one.
    m.darstellungSetzen("wellenform");
    m.tick();
    m.werteLaden(0, modell::rauschen(24000, 32), false);
    const int64_t v2 = fassung(*a, 0);
    ASSERT_NE(v2, v1);
    ASSERT_TRUE(dateien::warten([&] { return m.spur(0).fassung == v1; }));
    EXPECT_EQ(m.spur(0).ringName, "wellenform");
    ASSERT_TRUE(gezeichnet(*a, 0, v2));

    // An emptied track: an empty ring, no chroma, no key.
    m.loeschen(0);
    ASSERT_TRUE(gezeichnet(*a, 0, fassung(*a, 0)));
    EXPECT_FALSE(m.spur(0).ring.isNull());
    EXPECT_TRUE(m.spur(0).chroma.empty());
    EXPECT_FALSE(m.spur(0).tonart.has_value());
}

TEST_F(AppModellRingTest, DemoSchleifen) {
    for (const double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        auto a = modell::gestartet(rate, {{"VINDORA_DEMO", "1"}});
        a->m->tick();
        const auto n = static_cast<size_t>(2.0 * rate);
        const size_t laengen[] = {n, n, 2 * n, 4 * n};
        for (int64_t i = 0; i < 4; ++i) {
            EXPECT_EQ(a->m->spur(i).zustand, Spurzustand::wiedergabe) << i;
            const std::vector<float> w = a->m->tonmaschine().abtastwerte(i).werte;
            EXPECT_EQ(w.size(), laengen[i]) << i;
            float groesste = 0.0f;
            for (const float x : w) groesste = std::max(groesste, std::abs(x));
            EXPECT_GT(groesste, 0.05f) << i;
            EXPECT_LE(groesste, 1.5f) << i;
        }
        EXPECT_EQ(a->m->spur(4).zustand, Spurzustand::leer);
        EXPECT_EQ(a->m->bpm(), 120.0);
        EXPECT_TRUE(a->protokolliert("Tempo 120 BPM (Feld), vorher —"));
        EXPECT_EQ(a->m->spur(2).effektAnteil, 0.35f);
        EXPECT_EQ(a->m->spur(3).effektArt, EffektArt::hall);
        EXPECT_EQ(a->m->spur(3).effektAnteil, 0.6f);
        EXPECT_EQ(a->m->spur(3).lautstaerke, 0.5f);
    }
}
