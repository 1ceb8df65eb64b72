// The fluid simulation on llvmpipe: one run per dispatch on a small grid,
// with a hand-made particle start.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Befehlspuffer.h"
#include "EffektSchritt.h"
#include "GpuTestHilfen.h"
#include "NativFluidVerwandlung.h"
#include "VwGPU.h"
#include "VwTestHilfen.h"
#include "VwfSimulation.h"

namespace {

using FluidSimTestFluid = NativFluidVerwandlung;

// The fluid kernels on the engine, and a step of the pass API to encode into.
struct SimStand {
    Pruefstand p{[] {
        Effektliste l;
        l.push_back([] { return std::make_unique<FluidSimTestFluid>(FluidSimTestFluid::Art::metallII); });
        return l;
    }()};
    Textur ein, ziel;

    SimStand() {
        p.gpu.aktivieren();
        ein = p.gpu.zielTextur(8, 8);
        ziel = p.gpu.zielTextur(8, 8, true);
    }

    template <class F>
    void schritt(F f) {
        p.gpu.aktivieren();
        EffektUniforms u;
        u.groesse = {8.0f, 8.0f};
        Befehlspuffer cb;
        EffektSchritt s(cb, p.gpu, ein, ziel, u, p.nativ, nullptr);
        f(s);
        cb.abschliessen();
    }
};

// A block of person 4 x 6 cells standing on the floor of a 12 x 10 grid
// (floating: 4 x 4 cells, two rows above the floor).
VwSimStart start(bool schwebend = false) {
    VwFeld m(48, 40, 1);
    for (int y = 12; y < (schwebend ? 28 : 36); ++y)
        for (int x = 16; x < 32; ++x) m.at(x, y) = 1.0f;
    return VwSimStart(m, 4.0, 36, 24, 7);
}

std::vector<float> werte(const VwfEintrag& e, int n) {
    std::vector<float> w(8 + 2 * size_t(std::max(n, 1)));
    EXPECT_TRUE(e.puffer.lesen(w.data(), w.size() * 4));
    return w;
}

// Two simulations that ran alike: the same state and the same snapshot bytes.
void gleichGelaufen(const VwfSimulation& a, const VwfSimulation& b, const VwfEintrag& ea, const VwfEintrag& eb) {
    const VwfSimZustand za = a.zustandLesen(), zb = b.zustandLesen();
    EXPECT_GT(za.r1, 0);
    EXPECT_EQ(za.zeit, zb.zeit);
    EXPECT_EQ(za.r1, zb.r1);
    EXPECT_EQ(za.schritt, zb.schritt);
    EXPECT_EQ(za.poolXSumme, zb.poolXSumme);
    EXPECT_EQ(werte(ea, a.n), werte(eb, b.n));
}

}  // namespace

TEST(FluidSim, VorDemSchmelzenBewegtSichNichtsUndDieZeitLaeuft) {
    SimStand st;
    const VwSimStart s0 = start();
    ASSERT_EQ(s0.gw, 12);
    ASSERT_EQ(s0.boden, 9);
    ASSERT_EQ(s0.teilchen.size(), 4u * 4u * 6u);
    VwfSimulation sim(s0, FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::metallII));
    ASSERT_TRUE(sim.bereit());
    std::shared_ptr<VwfEintrag> e;
    st.schritt([&](EffektSchritt& s) { e = sim.kodieren(s, 1.5); });
    EXPECT_EQ(sim.simZeit, 1.5);
    EXPECT_FALSE(e->fertig);
    e->kopfLesen();
    EXPECT_TRUE(e->fertig);
    EXPECT_NEAR(e->zeit, 1.5, 1e-5);
    EXPECT_EQ(e->lebend, sim.n);
    const auto w = werte(*e, sim.n);
    const auto a = VwfSimulation::anfangsWerte(s0);
    for (size_t i = 8; i < w.size(); ++i) ASSERT_EQ(w[i], a[i]) << i;
    const VwfSimZustand z = sim.zustandLesen();
    EXPECT_EQ(z.schritt, 0);
    EXPECT_EQ(z.r1, 0);
    EXPECT_EQ(z.poolAnzahl, 0.0f);
    // A run to a time not above the current one changes nothing but takes a snapshot.
    std::shared_ptr<VwfEintrag> f;
    st.schritt([&](EffektSchritt& s) { f = sim.kodieren(s, 1.0); });
    f->kopfLesen();
    EXPECT_NEAR(f->zeit, 1.5, 1e-5);
    EXPECT_EQ(werte(*f, sim.n), w);
}

TEST(FluidSim, SchmelzeHaeltDieBilanzUndHoechstens48Schritte) {
    SimStand st;
    VwfSimulation sim(start(true), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::metallII));
    std::vector<std::shared_ptr<VwfEintrag>> l;
    // Straight to 1.7 s, then 1 s of melt in frames of 1/30 s, then one run far ahead.
    st.schritt([&](EffektSchritt& s) {
        l.push_back(sim.kodieren(s, 1.7));
        for (int k = 1; k <= 30; ++k) l.push_back(sim.kodieren(s, 1.7 + k / 30.0));
    });
    int schritte = 0;
    for (auto& e : l) {
        e->kopfLesen();
        const auto w = werte(*e, sim.n);
        // Live plus pooled particles equal the total.
        EXPECT_EQ(w[4] + w[1], float(sim.n));
        int lebend = 0;
        for (int i = 0; i < sim.n; ++i) {
            const float x = w[8 + 2 * i], y = w[9 + 2 * i];
            if (x < 0) continue;
            ++lebend;
            ASSERT_GE(x, 0.01f - 1e-6f);
            ASSERT_LE(x, 12.0f - 0.01f + 1e-5f);
            ASSERT_LE(y, 9.0f - 0.01f + 1e-5f);
        }
        EXPECT_EQ(lebend, e->lebend);
    }
    const VwfSimZustand z = sim.zustandLesen();
    schritte = z.schritt;
    EXPECT_GT(schritte, 30);
    EXPECT_GT(z.r1, 0);
    // Gravity pulls the floating body down: the mean row grows.
    const auto a = VwfSimulation::anfangsWerte(sim.start);
    const auto w = werte(*l.back(), sim.n);
    double y0 = 0, y1 = 0;
    int m = 0;
    for (int i = 0; i < sim.n; ++i)
        if (w[8 + 2 * i] >= 0) {
            y0 += a[9 + 2 * i];
            y1 += w[9 + 2 * i];
            ++m;
        }
    ASSERT_GT(m, 0);
    EXPECT_GT(y1 / m, y0 / m + 0.2);
    // 48 active sub-steps of at most 1/45 s cannot reach 5 s later.
    std::shared_ptr<VwfEintrag> weit;
    st.schritt([&](EffektSchritt& s) { weit = sim.kodieren(s, 7.7); });
    weit->kopfLesen();
    EXPECT_LT(weit->zeit, 7.7 - 1.0);
    EXPECT_EQ(sim.zustandLesen().schritt, schritte + 48);
}

TEST(FluidSim, OhneAbflussBleibtAllesUndGleicheLaeufeSindGleich) {
    SimStand st;
    VwStoff stoff = FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::honig);
    stoff.abflussBasis = 0.0f;
    stoff.abflussHoehe = 0.0f;
    VwfSimulation a(start(), stoff), b(start(), stoff);
    std::shared_ptr<VwfEintrag> ea, eb;
    st.schritt([&](EffektSchritt& s) {
        a.kodieren(s, 1.8);
        ea = a.kodieren(s, 2.2);
        b.kodieren(s, 1.8);
        eb = b.kodieren(s, 2.2);
    });
    ea->kopfLesen();
    EXPECT_EQ(ea->lebend, a.n);
    EXPECT_EQ(a.zustandLesen().poolAnzahl, 0.0f);
    EXPECT_EQ(werte(*ea, a.n), werte(*eb, b.n));
}

TEST(FluidSim, OhneTeilchenKeinDurchlauf) {
    SimStand st;
    const VwSimStart leer(VwFeld(48, 40, 1), 4.0, 36, 24, 7);
    VwfSimulation sim(leer, FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::gold));
    EXPECT_EQ(sim.n, 0);
    std::shared_ptr<VwfEintrag> e;
    st.schritt([&](EffektSchritt& s) { e = sim.kodieren(s, 3.0); });
    EXPECT_EQ(e->zeit, 3.0);
    EXPECT_EQ(e->lebend, 0);
    EXPECT_FALSE(e->fertig);
    EXPECT_EQ(e->puffer.groesse(), 40u);
    // No run: the state still stands at its start.
    EXPECT_EQ(sim.zustandLesen().zeit, 0.0f);
    EXPECT_EQ(sim.simZeit, 3.0);
    const auto p = sim.pfuetze();
    EXPECT_TRUE(p->fertig);
    EXPECT_EQ(p->lebend, 0);
    EXPECT_EQ(sim.anfang()->puffer.groesse(), 40u);
}

TEST(FluidSim, SuchrichtungImPufferGibtDieGleichenBytes) {
    SimStand st;
    VwfSimulation a(start(true), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::lava)), b(start(true), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::lava));
    b.dImPuffer = true;
    std::shared_ptr<VwfEintrag> ea, eb;
    st.schritt([&](EffektSchritt& s) {
        for (int k = 0; k <= 12; ++k) {
            ea = a.kodieren(s, 1.7 + k / 30.0);
            eb = b.kodieren(s, 1.7 + k / 30.0);
        }
    });
    gleichGelaufen(a, b, *ea, *eb);
}

TEST(FluidSim, InStueckenGibtEinLaufDieGleichenBytes) {
    SimStand st;
    VwfSimulation a(start(true), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::gold)), b(start(true), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::gold));
    b.stueckSchritte = 1;
    std::shared_ptr<VwfEintrag> ea, eb;
    st.schritt([&](EffektSchritt& s) {
        for (int k = 0; k <= 8; ++k) {
            // Runs of 0.1 s: one dispatch each here, five or more there.
            EXPECT_EQ(a.dispatches(1.7 + k / 10.0), 1);
            EXPECT_GE(b.dispatches(1.7 + k / 10.0), k == 0 ? 1 : 5);
            ea = a.kodieren(s, 1.7 + k / 10.0);
            eb = b.kodieren(s, 1.7 + k / 10.0);
        }
    });
    gleichGelaufen(a, b, *ea, *eb);
}

TEST(FluidSim, EinLangerLaufAufDerArbeitsgroesseKommtAnsZiel) {
    // The grid of a 384 x 288 picture and a standing figure: one dispatch
    // cannot hold 41 sub-steps there within llvmpipe's loop budget.
    SimStand st;
    const int b = 85 * 4, h = 64 * 4;
    VwFeld m(b, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) m.at(x, y) = vwtest::inFigur(x, y, b, h) ? 1.0f : 0.0f;
    VwfSimulation sim(VwSimStart(m, 4.0, h - h / 10, h - h / 10 - h / 8, 7), FluidSimTestFluid::stoffVon(FluidSimTestFluid::Art::metallII));
    ASSERT_TRUE(sim.bereit());
    EXPECT_LT(sim.schritteJeDispatch(), 41);
    st.schritt([&](EffektSchritt& s) {
        sim.kodieren(s, 1.7);
        // Half a second of melt first: the solver needs its many iterations.
        for (int k = 1; k <= 15; ++k) sim.kodieren(s, 1.7 + k / 30.0);
    });
    const VwfSimZustand vorher = sim.zustandLesen();
    // 0.9 s: at least 41 sub-steps of at most 1/45 s, within the 48 of a run.
    st.schritt([&](EffektSchritt& s) { sim.kodieren(s, 3.1); });
    const VwfSimZustand z = sim.zustandLesen();
    EXPECT_NEAR(z.zeit, 3.1f, 1e-4f);
    EXPECT_GE(z.schritt - vorher.schritt, 41);
    EXPECT_GT(z.r1 - vorher.r1, 41 * 20);
}
