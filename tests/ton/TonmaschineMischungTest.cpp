// The offline mixdown against the tracks rendered by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MaschinenHilfen.h"

using maschine::Aufbau;

namespace {

void tonmaschineMischungTestBereit(Aufbau& a) {
    a.umgebung.emplace("VINDORA_OHNE_MIKRO", "1");
    a.m->starten();
}

// Track i as the mixdown must render it: its own offline render, a fresh
// effect at the group's tempo, a fresh DJ filter standing at its knob.
std::vector<float> vonHand(Aufbau& a, int64_t i, int64_t laenge, double filterWert) {
    return a.m->gesperrt([&](Schleifenverbund& v, Metronom&) {
        const Schleifenspur& s = v.spur(i);
        const auto ton = s.gerendert(v.rate(s), laenge);
        auto e = s.effektArt() == EffektArt::hall ? HallFabrik().erzeuge(v.abtastrate()) : VerzoegerungFabrik().erzeuge(v.abtastrate());
        e->tempoSetzen(v.tempo());
        DJFilter f(v.abtastrate());
        f.wertSetzen(filterWert);
        f.zuruecksetzen();
        std::vector<float> aus(static_cast<size_t>(laenge));
        for (int64_t w = 0; w < laenge; ++w) {
            if (w % 512 == 0) f.blockAnfang(512);
            aus[static_cast<size_t>(w)] = f.verarbeite(e->verarbeite(ton[static_cast<size_t>(w)] * s.lautstaerke(), s.effektAnteil()));
        }
        return aus;
    });
}

}  // namespace

TEST(TonmaschineMischung, OhneSchleifeLeer) {
    Aufbau a;
    tonmaschineMischungTestBereit(a);
    EXPECT_TRUE(a.m->mischung().empty());
}

// Length from the longest track at its rate; volume, effect, rate and DJ
// filter (full from the first sample) as live; the crossfader plays no part.
TEST(TonmaschineMischung, WieDieSpurenEinzeln) {
    for (const double rate : {44100.0, 48000.0}) {
        Aufbau a(rate);
        tonmaschineMischungTestBereit(a);
        a.m->tempoSetzen(120.0, std::nullopt);
        a.m->laden(0, maschine::rauschen(96000, 1), false);
        a.m->laden(1, maschine::rauschen(48000, 2), false);
        a.m->laden(3, maschine::rauschen(20000, 3), false);
        a.m->plattenFaktor(0, 2.0, false);
        a.m->effektAnteilSetzen(0, 0.5f);
        a.m->effektArtSetzen(1, EffektArt::hall);
        a.m->effektAnteilSetzen(1, 0.3f);
        a.m->filter(1, -1.0);
        a.m->lautstaerkeSetzen(3, 0.0f);
        a.m->crossfader(-1.0, Crossfader::Kurve::hart);
        a.spielen(5000);

        const auto mix = a.m->mischung();
        ASSERT_EQ(mix.size(), 48000u) << rate;
        const auto s0 = vonHand(a, 0, 48000, 0.0);
        const auto s1 = vonHand(a, 1, 48000, -1.0);
        for (size_t w = 0; w < mix.size(); ++w) ASSERT_NEAR(mix[w], s0[w] + s1[w], 1e-6f) << rate << " bei " << w;
    }
}

// The mixdown keeps its storage from call to call: a second call gives the
// same samples, and after a track is emptied and another shortened the mix
// holds only what the tracks now play, as long as they now are.
TEST(TonmaschineMischung, WiederholtNachAenderung) {
    Aufbau a;
    tonmaschineMischungTestBereit(a);
    a.m->tempoSetzen(120.0, std::nullopt);
    a.m->laden(0, maschine::rauschen(96000, 4), false);
    a.m->laden(1, maschine::rauschen(48000, 5), false);
    a.m->laden(2, maschine::rauschen(30000, 6), false);
    a.m->effektAnteilSetzen(1, 0.4f);
    a.spielen(3000);
    const auto erste = a.m->mischung();
    const auto zweite = a.m->mischung();
    ASSERT_FALSE(erste.empty());
    ASSERT_EQ(erste.size(), zweite.size());
    EXPECT_EQ(std::memcmp(erste.data(), zweite.data(), erste.size() * sizeof(float)), 0);

    a.m->loeschen(0);
    a.m->laden(2, maschine::rauschen(24000, 7), false);
    const auto laenge = a.m->gesperrt([](Schleifenverbund& v, Metronom&) {
        return std::max(std::lround(48000.0 / v.rate(v.spur(1))), std::lround(24000.0 / v.rate(v.spur(2))));
    });
    const auto mix = a.m->mischung();
    ASSERT_EQ(static_cast<long>(mix.size()), laenge);
    ASSERT_LT(mix.size(), erste.size());
    const auto s1 = vonHand(a, 1, laenge, 0.0);
    const auto s2 = vonHand(a, 2, laenge, 0.0);
    for (size_t w = 0; w < mix.size(); ++w) ASSERT_NEAR(mix[w], s1[w] + s2[w], 1e-6f) << " bei " << w;
}
