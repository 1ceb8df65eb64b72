// The fluid transformations' CPU side: the particle start, the CPU
// snapshots, the material table, the drawing record, the loops and the
// history look-ups (plain, no GL).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NativFluidVerwandlung.h"
#include "VwZufall.h"
#include "VwfSimulation.h"

namespace {

using FluidRechnungTestFluid = NativFluidVerwandlung;

// Fills the half-open rectangle from (x0, y0) up to but not including (x1, y1), so adjoining
// blocks share no pixel and the width is simply x1 - x0. The tests rely on pixels outside it
// counting as empty.
VwFeld maskeMit(int b, int h, int x0, int y0, int x1, int y1, float wert = 1.0f) {
    VwFeld m(b, h, 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m.at(x, y) = wert;
    return m;
}

// Builds a history entry from its header values alone. That is enough for eintragIn and schnitt,
// which are tested here on time, live count and the finished flag; the snapshot buffer is left
// untouched.
std::shared_ptr<VwfEintrag> eintrag(double zeit, int lebend, bool fertig = true) {
    auto e = std::make_shared<VwfEintrag>();
    e->zeit = zeit;
    e->lebend = lebend;
    e->fertig = fertig;
    return e;
}

// Reference smooth step for the record's ramps. The clamp comes first because the cubic leaves
// 0..1 outside that range: 4.7 / 2.2 is about 2.14 and must give 1. The sum runs in double and is
// narrowed only at the end.
float fluidRechnungTestGlatt(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return float(x * x * (3 - 2 * x));
}

}  // namespace

TEST(FluidStart, GitterNachBildgroesse) {
    // 512 x 288 with cells of 4.5 pixels: 114 x 64 cells; 512 x 400 with 6.25: 82 x 64.
    const VwSimStart a(VwFeld(512, 288, 1), std::max(288.0 / 64.0, 3.0), 279, 200, 7);
    // 512 / 4.5 is 113.8, rounded to 114 whole columns. The cell width is then recomputed from
    // that count, about 4.49 pixels, so sx and sy differ slightly although one cell size was asked
    // for.
    EXPECT_EQ(a.gw, 114);
    EXPECT_EQ(a.gh, 64);
    EXPECT_EQ(a.gw * a.gh, 7296);
    EXPECT_FLOAT_EQ(a.sy, 4.5f);
    EXPECT_FLOAT_EQ(a.sx, 512.0f / 114.0f);
    EXPECT_EQ(a.boden, 62);  // rint(279 / 4.5)
    // Gravity is in grid cells, not pixels: the person's height of 200 pixels is 44.4 cells, times
    // 9.81. Changing the cell size therefore changes g as well.
    EXPECT_FLOAT_EQ(a.g, (200.0f / 4.5f) * 9.81f);
    EXPECT_TRUE(a.teilchen.empty());
    const VwSimStart b(VwFeld(512, 400, 1), std::max(400.0 / 64.0, 3.0), 390, 10, 7);
    EXPECT_EQ(b.gw, 82);
    EXPECT_EQ(b.gh, 64);
    // A short person still falls with at least 8 cells of height.
    EXPECT_FLOAT_EQ(b.g, 8.0f * 9.81f);
    // At least 8 cells each way; the floor between 2 and gh.
    const VwSimStart c(VwFeld(20, 10, 1), 3.0, 0, 5, 7);
    // 20 / 3 and 10 / 3 would give only about 7 and 3 cells, so both counts are lifted to the
    // minimum.
    EXPECT_EQ(c.gw, 8);
    EXPECT_EQ(c.gh, 8);
    EXPECT_EQ(c.boden, 2);
    // Row 1000 lies far below the picture, so the floor is held at gh = 8.
    EXPECT_EQ(VwSimStart(VwFeld(20, 10, 1), 3.0, 1000, 5, 7).boden, 8);
}

TEST(FluidStart, VierTeilchenJeVollerZelleGesaetUndUnterDemBoden) {
    // 32 x 32 at 4-pixel cells: an 8 x 8 grid; cells (2..3, 1..5) full, the
    // half-filled cell column 5 at exactly 0.5 stays empty.
    VwFeld m = maskeMit(32, 32, 8, 4, 16, 24);
    for (int y = 4; y < 24; ++y)
        for (int x = 20; x < 24; ++x) m.at(x, y) = 0.5f;
    const VwSimStart s(m, 4.0, 20, 20, 7);
    // Grid size and floor are asserted, not just expected, because the index arithmetic in the
    // loop below depends on them.
    ASSERT_EQ(s.gw, 8);
    ASSERT_EQ(s.boden, 5);
    // Rows 1..4 lie above the floor row 5 (row 5 is cleared): 2 x 4 cells.
    ASSERT_EQ(s.teilchen.size(), 4u * 2u * 4u);
    // Offsets of the four particles within a cell, in the order they are stored: left to right,
    // then the lower pair.
    const float ecken[4][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}};
    float summe = 0;
    for (size_t i = 0; i < s.teilchen.size(); ++i) {
        // Particles lie cell by cell, along the row first. For i = 13 the cell index is 3, so c =
        // 3 and j = 2, and corner 1 puts the particle near (3.75, 2.25).
        const size_t zelle = i / 4;
        const int c = 2 + int(zelle % 2), j = 1 + int(zelle / 2);
        // With a jitter of at most 0.2 around the quarter points, a particle stays between 0.05
        // and 0.95 of its cell and cannot slip into a neighbour. The extra 1e-6 absorbs float
        // rounding.
        EXPECT_NEAR(s.teilchen[i][0], c + ecken[i % 4][0], 0.2f + 1e-6f);
        EXPECT_NEAR(s.teilchen[i][1], j + ecken[i % 4][1], 0.2f + 1e-6f);
        EXPECT_LE(s.teilchen[i][1], 5.0f - 0.01f);
        EXPECT_EQ(s.teilchen[i][2], 0.0f);
        EXPECT_EQ(s.teilchen[i][3], 0.0f);
        // The origin is the particle's place in the picture, in pixels. The half pixel is taken
        // off because whole coordinates denote pixel centres: x = 2.25 at 4 pixels a cell gives
        // 8.5.
        EXPECT_FLOAT_EQ(s.herkunft[i][0], s.teilchen[i][0] * s.sx - 0.5f);
        EXPECT_FLOAT_EQ(s.herkunft[i][1], s.teilchen[i][1] * s.sy - 0.5f);
        summe += s.teilchen[i][0];
    }
    EXPECT_FLOAT_EQ(s.xSumme, summe);
    // The jitter: first all x from the seeded stream, then all y.
    VwZufall z = VwZufall::ausSaat(7);
    EXPECT_FLOAT_EQ(s.teilchen[0][0], 2.25f + (-0.2f + 0.4f * z.einheit()));
    // One x was drawn above, so this discards the remaining 31 and leaves the stream at the first
    // y. Drawing x and y in pairs in the constructor would break the next check.
    for (size_t i = 1; i < s.teilchen.size(); ++i) z.einheit();
    EXPECT_FLOAT_EQ(s.teilchen[0][1], std::min(1.25f + (-0.2f + 0.4f * z.einheit()), 4.99f));
    // Same seed, same particles; another seed, other jitter.
    EXPECT_EQ(VwSimStart(m, 4.0, 20, 20, 7).teilchen, s.teilchen);
    // Mask and geometry are unchanged, so only the jitter can make the two lists differ.
    EXPECT_NE(VwSimStart(m, 4.0, 20, 20, 8).teilchen, s.teilchen);
}

TEST(FluidStart, SchnappschuesseAufDerCPU) {
    // The block covers exactly one 4-pixel cell, column 2 and row 1, which keeps the snapshots at
    // four particles.
    const VwSimStart s(maskeMit(32, 32, 8, 4, 12, 8), 4.0, 30, 20, 7);
    ASSERT_EQ(s.teilchen.size(), 4u);
    const auto a = VwfSimulation::anfangsWerte(s);
    // Layout of a snapshot: 8 header floats, then an x, y pair per particle, here 8 + 2 * 4.
    ASSERT_EQ(a.size(), 16u);
    EXPECT_EQ(a[0], 0.0f);
    // Header slot 4 counts the live particles and slot 1 the pooled ones. At the start all four
    // are alive.
    EXPECT_EQ(a[4], 4.0f);
    EXPECT_EQ(a[8 + 2 * 3], s.teilchen[3][0]);
    EXPECT_EQ(a[9 + 2 * 3], s.teilchen[3][1]);
    const auto p = VwfSimulation::pfuetzenWerte(s);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_EQ(p[0], 0.0f);
    // The puddle is the opposite case: all four are pooled, slot 4 is zero, and slot 2 carries the
    // sum of their x positions.
    EXPECT_EQ(p[1], 4.0f);
    EXPECT_EQ(p[2], s.xSumme);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(p[i], 0.0f);
    // A negative x marks a particle that is no longer alive; readers of a snapshot skip such
    // pairs.
    for (size_t i = 8; i < p.size(); ++i) EXPECT_EQ(p[i], -1.0f);
    // Without particles both still hold 10 floats.
    const VwSimStart leer(VwFeld(32, 32, 1), 4.0, 30, 20, 7);
    // The size is reckoned with at least one particle, 8 + 2 * 1, so the buffer never shrinks to
    // the bare header.
    EXPECT_EQ(VwfSimulation::anfangsWerte(leer).size(), 10u);
    EXPECT_EQ(VwfSimulation::pfuetzenWerte(leer).size(), 10u);
}

TEST(FluidEffekt, NamenStoffeUndRecord) {
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::metallII), "Flüssigmetall-Schmelze II");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::gold), "Flüssiggold");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::glas), "Flüssigglas");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::lava), "Lava-Schmelze");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::honig), "Honig-Schmelze");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::pfuetze), "Aus der Pfütze");
    EXPECT_EQ(FluidRechnungTestFluid::nameVon(FluidRechnungTestFluid::Art::formwandler), "Formwandler");
    const FluidRechnungTestFluid::Art alle[] = {FluidRechnungTestFluid::Art::metallII, FluidRechnungTestFluid::Art::gold,    FluidRechnungTestFluid::Art::glas,       FluidRechnungTestFluid::Art::lava,
                               FluidRechnungTestFluid::Art::honig,    FluidRechnungTestFluid::Art::pfuetze, FluidRechnungTestFluid::Art::formwandler};
    // The puddle and the shape-shifter share value 0 with the metal; the other arts have their
    // own.
    const int werte[] = {0, 1, 2, 3, 4, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(FluidRechnungTestFluid::artWert(alle[i]), werte[i]);
        // Every art starts melting at 1.7 s; they differ in the ramp that follows. The exact
        // comparison with a double literal needs meltStart to be kept in double.
        EXPECT_EQ(FluidRechnungTestFluid::stoffVon(alle[i]).meltStart, 1.7);
    }
    const VwStoff m = FluidRechnungTestFluid::stoffVon(FluidRechnungTestFluid::Art::pfuetze);
    // Compared exactly, so the float suffix matters: 1.2f and 1.2 are different numbers.
    EXPECT_EQ(m.dragBase, 1.2f);
    EXPECT_EQ(m.dragSolid, 110.0f);
    EXPECT_EQ(m.picBase, 0.04f);
    EXPECT_EQ(m.picSolid, 0.5f);
    EXPECT_EQ(m.spannung, 60.0f);
    EXPECT_EQ(m.abflussBasis, 1.0f);
    EXPECT_EQ(m.abflussHoehe, 0.15f);
    EXPECT_EQ(m.meltRamp, 4.5);
    const VwStoff g = FluidRechnungTestFluid::stoffVon(FluidRechnungTestFluid::Art::glas);
    EXPECT_EQ(g.dragSolid, 90.0f);
    EXPECT_EQ(g.picSolid, 0.4f);
    EXPECT_EQ(g.spannung, 80.0f);
    const VwStoff l = FluidRechnungTestFluid::stoffVon(FluidRechnungTestFluid::Art::lava);
    EXPECT_EQ(l.dragBase, 3.0f);
    EXPECT_EQ(l.dragSolid, 150.0f);
    EXPECT_EQ(l.picBase, 0.18f);
    EXPECT_EQ(l.picSolid, 0.6f);
    EXPECT_EQ(l.spannung, 45.0f);
    EXPECT_EQ(l.abflussBasis, 0.8f);
    EXPECT_EQ(l.abflussHoehe, 0.10f);
    EXPECT_EQ(l.meltRamp, 5.5);
    const VwStoff h = FluidRechnungTestFluid::stoffVon(FluidRechnungTestFluid::Art::honig);
    EXPECT_EQ(h.dragBase, 5.0f);
    EXPECT_EQ(h.dragSolid, 200.0f);
    EXPECT_EQ(h.picBase, 0.45f);
    EXPECT_EQ(h.spannung, 90.0f);
    EXPECT_EQ(h.abflussBasis, 0.5f);
    EXPECT_EQ(h.abflussHoehe, 0.08f);
    EXPECT_EQ(h.meltRamp, 6.5);

    VwSimStart s;
    s.gw = 20;
    s.gh = 12;
    s.sx = 3.0f;
    s.sy = 3.5f;
    // Only the number of particles reaches the record, so their contents can stay at the default.
    s.teilchen.resize(9);
    const VwCV::Kasten box{4, 5, 30, 40};
    const auto B0 = FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::honig, 0.0, box, 60, 42, 40, s);
    EXPECT_EQ(B0.rahmen, (std::array<float, 4>{4, 5, 30, 40}));
    EXPECT_EQ(B0.groesse, (std::array<float, 2>{60, 42}));
    EXPECT_EQ(B0.mm, 0.0f);
    EXPECT_EQ(B0.reveal, 0.0f);
    EXPECT_EQ(B0.soft, 0.0f);
    EXPECT_EQ(B0.bodenPx, 40.0f);
    // The particle count goes in twice, once as float and once as int.
    EXPECT_EQ(B0.initial, 9.0f);
    EXPECT_EQ(B0.n, 9);
    EXPECT_EQ(B0.art, 4);
    // The drawing grid is twice as fine as the simulation grid in each direction: 2 * 20 by 2 *
    // 12.
    EXPECT_EQ(B0.gw2, 40);
    EXPECT_EQ(B0.gh2, 24);
    EXPECT_EQ(B0.sx, 3.0f);
    EXPECT_EQ(B0.sy, 3.5f);
    // Fully in after 0.35 s, material after 1.5 s; melting ramps by the art's time.
    const auto B = FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::honig, 5.0, box, 60, 42, 40, s);
    EXPECT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::gold, 0.35, box, 60, 42, 40, s).reveal, 1.0f);
    EXPECT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::gold, 1.5, box, 60, 42, 40, s).mm, 1.0f);
    // Half of 0.35 s. A linear and a smooth ramp both pass through 0.5 here.
    EXPECT_FLOAT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::gold, 0.175, box, 60, 42, 40, s).reveal, 0.5f);
    // Softening counts from the melt start: 3.3 s of honey's 6.5 s ramp is 0.508, smoothed to
    // about 0.51. Lava at the same moment is at 0.6, smoothed to 0.648.
    EXPECT_FLOAT_EQ(B.soft, fluidRechnungTestGlatt((5.0 - 1.7) / 6.5));
    EXPECT_FLOAT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::lava, 5.0, box, 60, 42, 40, s).soft, fluidRechnungTestGlatt(3.3 / 5.5));
    EXPECT_FLOAT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::glas, 5.0, box, 60, 42, 40, s).soft, fluidRechnungTestGlatt(3.3 / 4.5));
    EXPECT_FLOAT_EQ(B.kuehl, 0.0f);
    EXPECT_FLOAT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::lava, 9.0, box, 60, 42, 40, s).kuehl, 0.5f);
    // Heat begins at 0.3 s and takes 2.2 s. At 5 s the quotient is above 1 and clamps to full
    // heat; at 1.4 s it is 1.1 / 2.2, exactly half.
    EXPECT_FLOAT_EQ(B.hitze, fluidRechnungTestGlatt(4.7 / 2.2));
    EXPECT_FLOAT_EQ(FluidRechnungTestFluid::bildRecord(FluidRechnungTestFluid::Art::lava, 1.4, box, 60, 42, 40, s).hitze, 0.5f);
}

TEST(FluidEffekt, SchleifeNachDerSchmelze) {
    // E = 4 s: 11.5 s a round: 2 s end, 4 s backwards, 1.5 s intact, 4 s forwards.
    const double E = 4.0;
    struct Fall {
        double t, s;
    };
    // The first E seconds play straight through, then rounds count from t = E. At 7.0 the round is
    // 3 s old: 2 s of hold, 1 s backwards, so 4 - 1 = 3. At 13.5 it is 9.5 s old, 2 s into the
    // forward part. At 17.0 it has wrapped and holds the end again.
    const Fall faelle[] = {{4.0, 4.0},  {5.9, 4.0},  {6.0, 4.0},  {7.0, 3.0},  {9.99, 0.01}, {10.0, 0.0}, {11.4, 0.0},
                           {11.5, 0.0}, {13.5, 2.0}, {15.49, 3.99}, {15.5, 4.0}, {17.0, 4.0},  {3.0, 3.0}};
    for (const Fall& f : faelle) EXPECT_NEAR(FluidRechnungTestFluid::schleifenZeit(f.t, E), f.s, 1e-9) << f.t;
    // The puddle art with E = 5 s: 12.5 s a round, starting on the puddle.
    const Fall pf[] = {{0.0, 5.0},  {0.99, 5.0}, {1.0, 5.0}, {3.5, 2.5}, {6.0, 0.0}, {7.49, 0.0},
                       {7.5, 0.0}, {10.0, 2.5}, {12.5, 5.0}, {13.0, 5.0}, {-1.0, 4.0}};
    // A round here is 1 s of puddle, 5 s backwards, 1.5 s intact and 5 s forwards. Negative times
    // wrap too: -1.0 becomes 11.5, which is 4 s into the forward part.
    for (const Fall& f : pf) EXPECT_NEAR(FluidRechnungTestFluid::pfuetzenZeit(f.t, 5.0), f.s, 1e-9) << f.t;
}

TEST(FluidEffekt, VerlaufNachschlagenUndSchneiden) {
    // An empty history gives a null pointer, so callers must check before reading the entry.
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn({}, 1.0), nullptr);
    const std::vector<std::shared_ptr<VwfEintrag>> l = {eintrag(0.0, 100), eintrag(1.0, 100), eintrag(2.0, 50, false),
                                                        eintrag(3.0, 1), eintrag(4.0, 0)};
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 0.0), l[0]);
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 0.5), l[0]);
    // A time just short of an entry still finds it. Without this tolerance, rounding in a computed
    // time would show the previous snapshot.
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 1.0 - 1e-10), l[1]);
    // The unfinished entry is passed over.
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 2.5), l[1]);
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 3.2), l[3]);
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(l, 100.0), l[4]);
    // Before the first: the first entry.
    const std::vector<std::shared_ptr<VwfEintrag>> spaet = {eintrag(1.0, 5), eintrag(2.0, 5)};
    EXPECT_EQ(FluidRechnungTestFluid::eintragIn(spaet, 0.0), spaet[0]);
    // Cut at the first entry after 1.7 s with fewer than 1.5 % alive.
    EXPECT_EQ(FluidRechnungTestFluid::schnitt(l, 100), 3u);
    // The limit scales with the total: of 100 particles it is 1.5, so one survivor passes at index
    // 3; of 60 it is 0.9, so only the entry with none alive does.
    EXPECT_EQ(FluidRechnungTestFluid::schnitt(l, 60), 4u);
    const std::vector<std::shared_ptr<VwfEintrag>> frueh = {eintrag(0.0, 0), eintrag(1.7, 0), eintrag(2.0, 10)};
    // The entries at 0.0 and 1.7 have nobody alive but are not later than 1.7 s, and the one at
    // 2.0 still has 10.
    EXPECT_EQ(FluidRechnungTestFluid::schnitt(frueh, 100), 2u);  // none qualifies: the last
}

TEST(FluidEffekt, LavaRisseFestGesaetUndZwischenNullUndEins) {
    const VwFeld a = FluidRechnungTestFluid::risseKarte(40, 30);
    const VwFeld b = FluidRechnungTestFluid::risseKarte(40, 30);
    ASSERT_EQ(a.b, 40);
    ASSERT_EQ(a.k, 1);
    // Compared bit for bit: the map depends on its size alone, so a repeated call must reproduce
    // it.
    EXPECT_EQ(a.d, b.d);
    float hoch = 0;
    for (float x : a.d) {
        ASSERT_GE(x, 0.0f);
        ASSERT_LE(x, 1.0f);
        hoch = std::max(hoch, x);
    }
    // Ridges near the zero crossings reach close to the first octave's weight.
    EXPECT_GT(hoch, 0.9f);
    // Only lava carries a crack map; the shape-shifter has no extra data.
    VwVorbereitung v;
    v.b = 32;
    v.h = 32;
    v.maske = maskeMit(32, 32, 8, 4, 16, 24);
    // Position, then width and height, matching the mask block drawn above. The height of 20 is
    // what the particle start takes as the person's height.
    v.rahmen = {8, 4, 8, 20};
    v.bodenPx = 28;
    const auto lava = FluidRechnungTestFluid::zusatzFuer(FluidRechnungTestFluid::Art::lava, v);
    ASSERT_TRUE(lava);
    ASSERT_TRUE(lava->risse);
    // The crack map has the size of the picture, not of the grid.
    EXPECT_EQ(lava->risse->d, FluidRechnungTestFluid::risseKarte(32, 32).d);
    const auto gold = FluidRechnungTestFluid::zusatzFuer(FluidRechnungTestFluid::Art::gold, v);
    ASSERT_TRUE(gold);
    EXPECT_FALSE(gold->risse);
    // The expected start spells out what is derived from v: 32 / 64 is below the minimum cell
    // size, so 3.0 applies, followed by the floor at 28, the frame height 20 and seed 7.
    EXPECT_EQ(gold->start.teilchen, VwSimStart(v.maske, 3.0, 28, 20, 7).teilchen);
    EXPECT_EQ(FluidRechnungTestFluid::zusatzFuer(FluidRechnungTestFluid::Art::formwandler, v), nullptr);
}
