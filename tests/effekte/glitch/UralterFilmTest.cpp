// The old film: copy size, the order of draws, held frames, jumps, events
// and the picture on the GPU.

#include <gtest/gtest.h>

#include <cstring>

#include "GpuTestHilfen.h"
#include "NativUralterFilm.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {

uint64_t uralterFilmTestSchritte(uint64_t vorher, uint64_t nachher) {
    const uint64_t c = 0x9E3779B97F4A7C15ull;
    uint64_t inv = c;
    for (int k = 0; k < 6; ++k) inv *= 2 - c * inv;
    return (nachher - vorher) * inv;
}

// Runs grFilmEreignis over a picture with the given records.
class EreignisLabor {
public:
    EreignisLabor() {
        Effektliste l;
        l.push_back([this] {
            return std::make_unique<Testeffekt>(
                "Ereignis", [this](EffektSchritt& s) { zeichner_.zeichnen(s, "grFilmEreignis", nullptr, {&s.eingang}, daten_); },
                &kText);
        });
        p_ = std::make_unique<Pruefstand>(l);
    }
    BGRABild rendern(const BGRABild& b, std::vector<Vier> daten) {
        daten_ = std::move(daten);
        return p_->rendern(b, {"Ereignis"}, 0.1 * ++bild_);
    }

private:
    static inline const Shadertext kText{&shader::glitch::grFilmEreignis};
    std::vector<Vier> daten_;
    int bild_ = 0;
    std::unique_ptr<Pruefstand> p_;
    GrZeichner zeichner_;  // after the engine: its buffers go while the context lives
};

bool weiss(const uint8_t* c) { return c[0] == 255 && c[1] == 255 && c[2] == 255; }
bool schwarz(const uint8_t* c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }

}  // namespace

TEST(UralterFilm, KopieGroesse) {
    struct Fall { int w, h, b, hh; };
    for (const Fall f : {Fall{384, 288, 384, 288}, Fall{1920, 1080, 420, 236}, Fall{420, 330, 420, 330},
                         Fall{640, 480, 420, 315}, Fall{1, 1, 1, 1}, Fall{2000, 10, 420, 2}})
        EXPECT_EQ(NativUralterFilm::kopieGroesse(f.w, f.h), std::make_pair(f.b, f.hh)) << f.w << "x" << f.h;
}

TEST(UralterFilm, KratzerUndStaubAusDemGenerator) {
    NativUralterFilm e;
    e.rng = GRZufall(8);
    e.musterZiehen();
    EXPECT_EQ(uralterFilmTestSchritte(8, e.rng.zustand), 5u * 4 + 30u * 4);
    ASSERT_EQ(e.kratzer.size(), 5u);
    ASSERT_EQ(e.staub.size(), 30u);
    GRZufall z(8);
    const double x = z.gleich();
    const int breite = static_cast<int>(1 + z.naechster() % 3);
    const double staerke = 0.3 + 0.6 * z.gleich();
    const double laenge = 0.3 + 0.7 * z.gleich();
    EXPECT_EQ(e.kratzer[0].x, x);
    EXPECT_EQ(e.kratzer[0].breite, breite);
    EXPECT_EQ(e.kratzer[0].staerke, staerke);
    EXPECT_EQ(e.kratzer[0].laenge, laenge);
    EXPECT_EQ(e.kratzer[1].x, z.gleich());  // the next scratch follows at once
    for (const auto& s : e.staub) {
        EXPECT_TRUE(s.groesse >= 1 && s.groesse <= 5);
        EXPECT_TRUE(s.staerke >= 0.1 && s.staerke < 1.0);
    }
}

TEST(UralterFilm, GehalteneBilderUndSpruenge) {
    NativUralterFilm e;
    e.rng = GRZufall(4);
    std::vector<int> gehalten;
    int64_t sprungVorher = 0;
    int spruenge = 0;
    for (int n = 1; n <= 3000; ++n) {
        const double periode = std::trunc(e.fpsFaktor * 20.0);
        EXPECT_TRUE(periode >= 16 && periode <= 24);
        const auto plan = e.planen(384, 288, 1.0 + n / 30.0);
        EXPECT_EQ(plan.n, n);
        if (plan.gehalten) gehalten.push_back(n);
        EXPECT_EQ(plan.merken, n % 2 == 0 && !plan.gehalten);
        // Jitter -1..1 (2 only at an exact sine peak), scratches and specks counted in record 3.
        EXPECT_LE(std::abs(plan.haupt[3][0]), 1.0f);
        EXPECT_EQ(plan.haupt.size(), 4u + 2u * plan.haupt[3][2] + plan.haupt[3][3]);
        EXPECT_LE(plan.haupt.size(), 67u);
        EXPECT_TRUE(plan.haupt[1][2] >= 0.5f && plan.haupt[1][2] <= 1.5f);
        // A jump sends its settled value and then settles on; or a new jump starts.
        const int64_t sprung = static_cast<int64_t>(plan.haupt[3][1]);
        if (sprung != NativUralterFilm::sprungSetzen(sprungVorher)) ++spruenge;
        EXPECT_LE(std::abs(sprung), 16);
        sprungVorher = sprung;
    }
    ASSERT_GE(gehalten.size(), 5u);
    EXPECT_EQ(std::vector<int>(gehalten.begin(), gehalten.begin() + 5), (std::vector<int>{22, 46, 69, 88, 100}));
    EXPECT_GT(spruenge, 20);  // 2 % of frames, and every 2 s with 30 %

    int64_t s = -20;
    std::vector<int64_t> folge;
    while (s != 0) folge.push_back(s = NativUralterFilm::sprungSetzen(s));
    EXPECT_EQ(folge, (std::vector<int64_t>{-16, -12, -9, -7, -5, -4, -3, -2, -1, 0}));
    EXPECT_EQ(NativUralterFilm::sprungSetzen(20), 16);
}

TEST(UralterFilm, RissUndBrandZiehen) {
    bool brandDrei = false;
    bool diagonal = false;
    for (uint64_t saat = 1; saat <= 600; ++saat) {
        NativUralterFilm e;
        e.rng = GRZufall(saat);
        const uint64_t vorher = e.rng.zustand;
        const auto b = e.brandloch(100, 80);
        const uint64_t n = uralterFilmTestSchritte(vorher, e.rng.zustand);
        EXPECT_GE(n, 19u);
        const int zahl = static_cast<int>(b[1][3]);
        if (b[0][0] == 4.0f) {
            EXPECT_TRUE(b[0][3] >= 30 && b[0][3] <= 49);  // m = 80 < 150
            EXPECT_EQ(n, 7u + 4u * zahl);
            EXPECT_EQ(b.size(), 2u + zahl);
            brandDrei = brandDrei || zahl == 3;
        } else {
            EXPECT_EQ(b[0][0], 5.0f);
            EXPECT_EQ(n, 4u + 10u + 1u + 4u * zahl);  // draw, corner, size, seed, rings, count
            EXPECT_EQ(b.size(), 7u + zahl);
        }
        const uint64_t vorRiss = e.rng.zustand;
        const auto r = e.filmriss(30, 20);
        const uint64_t m = uralterFilmTestSchritte(vorRiss, e.rng.zustand);
        if (r[0][0] == 3.0f) {
            diagonal = true;
            EXPECT_EQ(m, 1u + 5u + 20u * 3u);
            ASSERT_EQ(r.size(), 42u);
            for (int k = 0; k < 20; ++k) {
                const Vier q = r[2 + 2 * k];
                const bool leer = q == Vier{};
                EXPECT_TRUE(leer || (q[0] < q[2] && q[1] < q[3] && q[2] <= 30 && q[3] <= 20));
                EXPECT_TRUE(std::abs(r[3 + 2 * k][0]) <= 5 && std::abs(r[3 + 2 * k][1]) <= 5);
            }
        } else {
            EXPECT_EQ(m, 4u);
            EXPECT_EQ(r.size(), 2u);
        }
    }
    EXPECT_TRUE(brandDrei);
    EXPECT_TRUE(diagonal);
}

TEST(UralterFilm, EreignisseAufDerGpu) {
    EreignisLabor lab;
    const BGRABild bild = testbild::verlauf(40, 30);
    EXPECT_EQ(lab.rendern(bild, {Vier{}, Vier{}}), bild);  // kind 0

    // A crosswise tear at the last row, 19 high: the last row and ragged rows on even columns.
    const BGRABild a = lab.rendern(bild, {Vier{1, 29, 19, 0}, Vier{0, 0, 77, 0}});
    for (int x = 0; x < 40; ++x) {
        EXPECT_TRUE(weiss(a.pixel(x, 29))) << x;
        for (int y = 0; y < 26; ++y) ASSERT_EQ(0, std::memcmp(a.pixel(x, y), bild.pixel(x, y), 3)) << x << "," << y;
        if (x % 2 == 1) {
            for (int y = 26; y < 29; ++y) ASSERT_EQ(0, std::memcmp(a.pixel(x, y), bild.pixel(x, y), 3));
        }
    }

    // A lengthwise 5-pixel gap at x = 0: the shaken zone starts at column 0.
    const BGRABild b = lab.rendern(bild, {Vier{2, 0, 5, 0}, Vier{0, 0, 5, 0}});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            if (y % 3 != 0 && x < 5) { ASSERT_TRUE(schwarz(b.pixel(x, y))) << x << "," << y; }
            if (x >= 25 || (y % 3 != 0 && x >= 5)) { ASSERT_EQ(0, std::memcmp(b.pixel(x, y), bild.pixel(x, y), 3)); }
        }

    // A burn hole: the inner disc is black, far corners untouched; one white circle on top.
    const BGRABild c = lab.rendern(bild, {Vier{4, 20, 15, 8}, Vier{2, 0, 5, 1}, Vier{38, 2, 1, 255}});
    EXPECT_TRUE(schwarz(c.pixel(20, 15)));
    EXPECT_TRUE(schwarz(c.pixel(22, 17)));
    EXPECT_TRUE(weiss(c.pixel(38, 2)));
    EXPECT_EQ(0, std::memcmp(c.pixel(0, 29), bild.pixel(0, 29), 3));

    // A burnt corner at (39, 29), size 10, rings at distance 12 (thickness 1).
    std::vector<Vier> ecke{Vier{5, 39, 29, 10}, Vier{0, 0, 5, 0}};
    for (int i = 0; i < 5; ++i) ecke.push_back(Vier{12, 1, 0, 0});
    const BGRABild e = lab.rendern(bild, ecke);
    EXPECT_TRUE(schwarz(e.pixel(34, 24)));
    EXPECT_TRUE(weiss(e.pixel(27, 29)));
    EXPECT_TRUE(weiss(e.pixel(39, 17)));
    EXPECT_EQ(0, std::memcmp(e.pixel(30, 20), bild.pixel(30, 20), 3));
    EXPECT_EQ(0, std::memcmp(e.pixel(0, 0), bild.pixel(0, 0), 3));
}

TEST(UralterFilm, GraueFlaecheWirdAlterFilm) {
    Zeit::Ersatz uhr(100.0);
    Pruefstand p{nurEffekte<NativUralterFilm>()};
    auto* e = effektVon<NativUralterFilm>(p, "Uralter Film (1910er)");
    ASSERT_NE(e, nullptr);
    // A seed whose first frame settles a jump of 20 to 16 without a new one.
    uint64_t saat = 1;
    for (;; ++saat) {
        NativUralterFilm probe;
        probe.rng = GRZufall(saat);
        probe.musterZiehen();
        probe.sprung = 20;
        probe.letzterSprung = 100.0;
        const auto plan = probe.planen(64, 48, 100.0);
        if (plan.haupt[3][1] == 16.0f && !plan.riss && !plan.brand) break;
    }
    e->rng = GRZufall(saat);
    e->musterZiehen();
    e->sprung = 20;
    e->letzterSprung = 100.0;
    const BGRABild grau = testbild::flach(64, 48, 128, 128, 128);
    const BGRABild a = p.rendern(grau, {"Uralter Film (1910er)"}, 0.0);
    ASSERT_EQ(a.breite, 64);
    EXPECT_FALSE(p.nativ.fehler().has_value()) << *p.nativ.fehler();
    // Rows uncovered by the jump are black; below, sepia (r >= g >= b) with grain.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_TRUE(schwarz(a.pixel(x, y))) << x << "," << y;
    int verschieden = 0;
    for (int y = 16; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint8_t* c = a.pixel(x, y);
            ASSERT_TRUE(c[2] >= c[1] && c[1] >= c[0]) << x << "," << y;
            verschieden += std::memcmp(c, a.pixel(0, 40), 3) != 0;
        }
    EXPECT_GT(verschieden, 64 * 32 / 2);

    // Deterministic with a fixed generator: a second engine gives the same bytes.
    Pruefstand q{nurEffekte<NativUralterFilm>()};
    auto* f = effektVon<NativUralterFilm>(q, "Uralter Film (1910er)");
    f->rng = GRZufall(saat);
    f->musterZiehen();
    f->sprung = 20;
    f->letzterSprung = 100.0;
    EXPECT_EQ(q.rendern(grau, {"Uralter Film (1910er)"}, 0.0), a);
    uhr.setzen(100.033);
    const BGRABild szene = testbild::szene(64, 48);
    EXPECT_EQ(q.rendern(szene, {"Uralter Film (1910er)"}, 0.033), p.rendern(szene, {"Uralter Film (1910er)"}, 0.033));

    // Wider than 420: worked on a 420 x 35 copy and scaled back; still sepia, no black rows without a jump.
    f->sprung = 0;
    f->letzterSprung = 100.033;
    const BGRABild breit = q.rendern(testbild::flach(480, 40, 128, 128, 128), {"Uralter Film (1910er)"}, 0.066);
    ASSERT_EQ(breit.breite, 480);
    EXPECT_FALSE(q.nativ.fehler().has_value()) << *q.nativ.fehler();
    int sepia = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 480; ++x) {
            const uint8_t* c = breit.pixel(x, y);
            ASSERT_TRUE(c[2] >= c[1] && c[1] >= c[0]) << x << "," << y;
            sepia += c[2] > c[0];
        }
    EXPECT_GT(sepia, 480 * 40 / 2);
}
