// "Eis & Zerspringen" on llvmpipe: the frozen frame at t = 0, the GPU ice
// against the CPU ice, the shard pass against a small C++ reference, the
// background alone without shards, and the dust and mist window.

#include <gtest/gtest.h>

#include <cmath>

#include "EisZeitplan.h"
#include "NativEisUndZerspringen.h"
#include "VwTestHilfen.h"

namespace {

using Eis = NativEisUndZerspringen;
using EisVorbereitung::Vier4;

const EisVorbereitung::Zusatz& zusatzVon(const Eis& e) {
    const auto* z = dynamic_cast<const EisVorbereitung::Zusatz*>(e.szene()->zusatz.get());
    if (!z) throw std::runtime_error("kein Eis vorbereitet");
    return *z;
}

// The same ice with its shard list emptied (its own type: the engine compiles
// kernels once per type).
class EisOhneScherben : public Eis {
public:
    std::shared_ptr<const VwZusatz> zusatzVorbereiten(const VwVorbereitung& v) override {
        auto z = EisVorbereitung::planen(v);
        z.scherben.clear();
        return std::make_shared<const EisVorbereitung::Zusatz>(std::move(z));
    }
};

// Effect E on a 64 x 48 scene with a person of half width 10, its clock
// at 20 s when the scene was taken over.
template <class E>
struct Gespielt {
    vwtest::Buehne<E> st{"Eis & Zerspringen", 10};
    Zeit::Ersatz uhr{20.0};
    const BGRABild ein = vwtest::szenenBild(64, 48);
    BGRABild erstes;  // the first frame that plays (t = 0)

    // Freeze, analysis, take-over; true when it plays.
    bool bereit() {
        if (!st.e) return false;
        erstes = st.anspielen(ein);
        return st.e->phase() == VwVerwandlung::Phase::spielen;
    }
    // The frame t seconds into the play.
    BGRABild bei(double t) {
        uhr.setzen(20.0 + t);
        return st.bild(ein);
    }
    const VwVorbereitung& v() const { return *st.e->szene(); }
    const EisVorbereitung::Zusatz& z() const { return zusatzVon(*st.e); }
};

// Channel c (0 red) of pixel (x, y) of a BGRA picture.
int eisEffektTestKanal(const BGRABild& b, int x, int y, int c) { return b.pixel(x, y)[2 - c]; }

// The shard layer of one pixel as the shard pass defines it.
std::array<float, 4> lageCPU(const std::vector<Vier4>& st, const VwFeld& atlasA, const VwFeld& atlasG, float px,
                             float py) {
    float L[3] = {0, 0, 0}, deckung = 0;
    for (size_t k = 0; k + 4 < st.size(); k += 5) {
        const Vier4 &inv = st[k], &tl = st[k + 1], &at = st[k + 2], &box = st[k + 3];
        if (px < box[0] || px >= box[2] || py < box[1] || py >= box[3]) continue;
        const float qx = px - tl[0], qy = py - tl[1];
        const float sx = inv[0] * qx + inv[1] * qy + 1, sy = inv[2] * qx + inv[3] * qy + 1;
        if (sx <= -1 || sy <= -1 || sx >= at[2] || sy >= at[3]) continue;
        const float fx = std::floor(sx), fy = std::floor(sy), ax = sx - fx, ay = sy - fy;
        float rgb[3] = {0, 0, 0}, alpha = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const float tx = fx + i, ty = fy + j;
                if (tx < 0 || ty < 0 || tx >= at[2] || ty >= at[3]) continue;
                const float w = (i == 0 ? 1 - ax : ax) * (j == 0 ? 1 - ay : ay);
                const int u = int(at[0] + tx), v = int(at[1] + ty);
                const float kante =
                    std::clamp(-(atlasG.at(u, v, 0) * tl[2] + atlasG.at(u, v, 1) * tl[3]) * 1.1f, -1.0f, 1.0f);
                const float a = atlasA.at(u, v, 3);
                for (int c = 0; c < 3; ++c) rgb[c] += (atlasA.at(u, v, c) + (kante * 140 + st[k + 4][0]) * a) * w;
                alpha += a * w;
            }
        for (int c = 0; c < 3; ++c) L[c] = L[c] * (1 - alpha) + rgb[c];
        deckung = std::max(deckung, alpha);
    }
    return {L[0], L[1], L[2], deckung};
}

}  // namespace

TEST(EisEffekt, StaubfensterBisAnderthalbSekunden) {
    EisVorbereitung::Zusatz z;
    EXPECT_FALSE(Eis::staubAktiv(z, 0.0f));  // no particle at all
    z.staub1 = {{0.5f, 1, 0, 0}};
    EXPECT_TRUE(Eis::staubAktiv(z, 0.49f));
    EXPECT_FALSE(Eis::staubAktiv(z, 0.5f));  // lifetime 0.5 ends at tau 0.5
    z.staub1.push_back({2.0f, 1, 0, 0});
    EXPECT_TRUE(Eis::staubAktiv(z, 1.5f));  // 1.5 still runs
    EXPECT_FALSE(Eis::staubAktiv(z, 1.5001f));
}

TEST(EisEffekt, EisWieAufDerCPUUndStartbildUnveraendert) {
    Gespielt<Eis> g;
    ASSERT_TRUE(g.bereit());
    // t = 0: effect time 0, reveal 0: the frozen scene as it was.
    EXPECT_EQ(testbild::maxAbweichung(g.erstes, g.ein), 0);
    const VwVorbereitung& v = g.v();
    const auto& z = g.z();
    // Frost growing, then cracks spreading: the CPU ice blended by the soft mask.
    for (const double L : {1.5, 3.3}) {
        const BGRABild bild = g.bei(L);
        ASSERT_EQ(bild.breite, v.b);
        const VwFeld eis = EisVorbereitung::eisCPU(float(L), z.t1, z.t2, z.t3, z.t4, v.szene);
        int groesste = 0, geaendert = 0;
        for (int y = 0; y < v.h; ++y)
            for (int x = 0; x < v.b; ++x) {
                const size_t i = size_t(y) * v.b + x;
                const float m = z.t4.d[i * 4 + 2];
                for (int c = 0; c < 3; ++c) {
                    const float sc = v.szene[i * 3 + c];
                    const int soll = int(std::floor(std::clamp(sc + (eis.d[i * 3 + c] - sc) * m, 0.0f, 255.0f)));
                    groesste = std::max(groesste, std::abs(eisEffektTestKanal(bild, x, y, c) - soll));
                    geaendert += std::abs(soll - int(sc)) > 20;
                }
            }
        EXPECT_LE(groesste, 1) << L;
        EXPECT_GT(geaendert, 200) << L;  // the person really is iced over
    }
}

TEST(EisEffekt, ScherbenWieDieReferenzUndWiederholbar) {
    Gespielt<Eis> g;
    ASSERT_TRUE(g.bereit());
    const VwVorbereitung& v = g.v();
    const auto& z = g.z();
    ASSERT_FALSE(z.scherben.empty());
    // 1.45 s after the burst: the dust has settled (lifetimes end by 1.4 s).
    const float tau = 1.45f;
    const BGRABild bild = g.bei(3.6 + tau);
    EXPECT_EQ(g.bei(3.6 + tau).daten, bild.daten);
    const auto stuecke = EisZeitplan::bruchstuecke(z.scherben, tau, z.schwere, v.b, v.h);
    // The shards over the background, shadowed near the floor by their
    // coverage two rows higher (blurred with sigma 2.5).
    VwFeld lage(v.b, v.h, 4);
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.b; ++x) {
            const auto l = lageCPU(stuecke, z.atlasA, z.atlasG, float(x), float(y));
            for (int c = 0; c < 4; ++c) lage.at(x, y, c) = l[c];
        }
    const VwFeld deck = VwCV::gauss(lage, 2.5f);
    int groesste = 0, bedeckt = 0, beschattet = 0;
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.b; ++x) {
            const float a = lage.at(x, y, 3);
            bedeckt += a > 0.5f;
            const float sh = deck.at(x, (y - 2 + v.h) % v.h, 3);
            const float nah = std::clamp(1 - (float(v.bodenPx) - float(y)) / std::max(1.0f, 0.25f * float(v.rahmen.h)), 0.0f, 1.0f);
            beschattet += sh * nah > 0.2f && a < 0.01f;
            for (int c = 0; c < 3; ++c) {
                const float hg = v.hintergrund.at(x, y, c) * (1 - sh * nah * 0.45f);
                const float res = hg * (1 - 0.9f * a) + std::clamp(lage.at(x, y, c), 0.0f, 255.0f) * 0.9f * a;
                const int soll = int(std::floor(std::clamp(res, 0.0f, 255.0f)));
                groesste = std::max(groesste, std::abs(eisEffektTestKanal(bild, x, y, c) - soll));
            }
        }
    EXPECT_GT(beschattet, 5);  // the contact shadow falls on open floor
    EXPECT_LE(groesste, 1);
    EXPECT_GT(bedeckt, 20);  // shards are in the compared rows
    // At the burst every shard still sits where it was cut: the person's
    // pixels are covered (the atlas colour, not the background).
    const BGRABild bruch = g.bei(3.6);
    const auto start = EisZeitplan::bruchstuecke(z.scherben, 0.0f, z.schwere, v.b, v.h);
    EXPECT_EQ(start.size(), 5 * z.scherben.size());
    for (size_t k = 0; k < start.size(); k += 5) {
        EXPECT_FLOAT_EQ(start[k][0], 1.0f);  // angle 0, scale 1
        EXPECT_FLOAT_EQ(start[k][1], 0.0f);
    }
    int gleichHg = 0, person = 0;
    const float schattenBis = float(v.bodenPx) - 0.25f * float(v.rahmen.h);
    for (int y = 0; y < v.h && float(y) < schattenBis; ++y)
        for (int x = 0; x < v.b; ++x)
            if (v.fest[size_t(y) * v.b + x] && lageCPU(start, z.atlasA, z.atlasG, float(x), float(y))[3] > 0.99f) {
                ++person;
                gleichHg += eisEffektTestKanal(bruch, x, y, 2) == int(std::floor(v.hintergrund.at(x, y, 2)));
            }
    EXPECT_GT(person, 100);
    EXPECT_LT(gleichHg, person / 10);
}

TEST(EisEffekt, OhneScherbenHintergrundStaubUndNebel) {
    Gespielt<EisOhneScherben> g;
    ASSERT_TRUE(g.bereit());
    const VwVorbereitung& v = g.v();
    const auto& z = g.z();
    ASSERT_TRUE(z.scherben.empty());
    ASSERT_FALSE(z.staub0.empty());
    // Dust gone: the background without shadow.
    const BGRABild leer = g.bei(3.6 + 1.45);
    int groesste = 0;
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.b; ++x)
            for (int c = 0; c < 3; ++c)
                groesste = std::max(groesste, std::abs(eisEffektTestKanal(leer, x, y, c) - int(std::floor(v.hintergrund.at(x, y, c)))));
    EXPECT_EQ(groesste, 0);
    // 0.3 s after the burst: dust spots and mist over the background, as
    // the particles fall (fixed-point sums, blurred with sigma 0.8).
    const float tau = 0.3f;
    const BGRABild wolke = g.bei(3.6 + tau);
    VwFeld dichte(v.b, v.h, 1);
    for (size_t i = 0; i < z.staub0.size(); ++i) {
        const Vier4 &a = z.staub0[i], &b = z.staub1[i];
        const float alter = tau / b[0];
        if (!(alter < 1)) continue;
        const float px = a[0] + a[2] * tau, py = a[1] + a[3] * tau + 0.5f * 0.35f * z.schwere * tau * tau;
        if (!(px >= 0 && px < float(v.b - 1) && py >= 0 && py < float(v.h - 1))) continue;
        const float fade = std::pow(1 - alter, 1.5f) * b[1];
        dichte.at(int(px), int(py)) += float(uint32_t(fade * 65536.0f + 0.5f)) / 65536.0f;
    }
    const VwFeld staub = VwCV::gauss(dichte, 0.8f);
    const float nebel = 0.35f * (1 - tau / 0.9f) * (1 - tau / 0.9f);
    const float r = std::max(1.0f, float(v.rahmen.b) * (0.15f + 0.5f * tau));
    const float weiss[3] = {228, 238, 248};
    groesste = 0;
    int aufgehellt = 0;
    for (int y = 0; y < v.h; ++y)
        for (int x = 0; x < v.b; ++x) {
            const float dx = x - z.aufprall[0], dy = y - z.aufprall[1];
            float flecken = std::clamp(staub.at(x, y) * 3.5f, 0.0f, 1.0f);
            flecken += std::exp(-dy * dy / (2 * r * r)) * std::exp(-dx * dx / (2 * r * r)) * nebel;
            const float w = std::clamp(flecken, 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c) {
                const float hg = v.hintergrund.at(x, y, c);
                const int soll = int(std::floor(std::clamp(hg * (1 - w) + weiss[c] * w, 0.0f, 255.0f)));
                groesste = std::max(groesste, std::abs(eisEffektTestKanal(wolke, x, y, c) - soll));
                aufgehellt += eisEffektTestKanal(wolke, x, y, c) > int(hg) + 10;
            }
        }
    EXPECT_LE(groesste, 1);
    EXPECT_GT(aufgehellt, 50);
}
