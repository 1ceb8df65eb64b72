// The family's kernel head against its CPU model, and the scene
// measurement: a black picture, and the light centroid easing per frame.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "GpuTestHilfen.h"
#include "LaEffekt.h"
#include "LichtReferenz.h"
#include "NativLaLichtstrahlen.h"
#include "licht_shader.h"

namespace {

namespace ref = lichtreferenz;

// ---- The kernel head on the GPU ----

constexpr std::string_view kPruefRumpf = R"glsl(
layout(local_size_x = 1) in;
layout(std430, binding = 3) buffer LaPruefung {
    uint pcg[12];
    float hash[9];
    float hash4[36];
    float wert[6];
    float gauss[4];
    float vieleck[8];
} aus;

const vec2 ORTE[3] = vec2[3](vec2(0.5, 0.5), vec2(-3.2, 7.9), vec2(1000.7, -2000.1));
const float SAATEN[3] = float[3](1.0, 0.0, 8.0);
const uvec3 SCHLUESSEL[4] = uvec3[4](uvec3(0u), uvec3(1u, 2u, 3u), uvec3(0xFFFFFFFFu, 7u, 123456789u),
                                     uvec3(12345u, 67890u, 7932u));
const vec3 PUNKTE[6] = vec3[6](vec3(0.25, 0.5, 0.75), vec3(-1.3, 2.7, 0.01), vec3(10.5, -7.25, 3.125),
                               vec3(0.0), vec3(123.456, 78.9, -0.5), vec3(-0.999, -0.001, 2.5));
const vec2 VIELECK[4] = vec2[4](vec2(0.3, 0.1), vec2(-0.2, 0.45), vec2(0.0), vec2(-0.7, -0.7));

void main() {
    for (int i = 0; i < 4; ++i) {
        uvec3 h = laPcg(SCHLUESSEL[i]);
        aus.pcg[3 * i] = h.x; aus.pcg[3 * i + 1] = h.y; aus.pcg[3 * i + 2] = h.z;
        aus.gauss[i] = laGauss(SCHLUESSEL[i]);
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            aus.hash[3 * i + k] = laHash(ORTE[i], SAATEN[k]);
            vec4 h4 = laHash4(ORTE[i], SAATEN[k]);
            for (int j = 0; j < 4; ++j) aus.hash4[4 * (3 * i + k) + j] = h4[j];
        }
    for (int i = 0; i < 6; ++i) aus.wert[i] = laWert3(PUNKTE[i], float(i) + 1.0);
    for (int i = 0; i < 4; ++i) {
        aus.vieleck[i] = laVieleck(VIELECK[i], 6.0, 0.26);
        aus.vieleck[4 + i] = laVieleck(VIELECK[i], 5.0, 0.26);
    }
}
)glsl";

// Mirror of the shader's LaPruefung block. In std430, arrays of 4-byte scalars are packed without
// padding, so the same fields in the same order have the same offsets: 75 values, 300 bytes.
// Change both together; a vec3 array in the block would bring padding that this struct lacks.
struct Pruefung {
    uint32_t pcg[12];
    float hash[9];
    // Four components for each pair of place i and seed k, at 4 * (3 * i + k) + j.
    float hash4[36];
    float wert[6];
    float gauss[4];
    // The first four values are for the hexagon, the last four for the pentagon, at the same
    // points.
    float vieleck[8];
};

// The kernel head comes before the test body, which calls its functions. The three statics are
// built in this order on the first call, because the entry is made from the text and the list
// points to the entry; being static, they outlive the effects that refer to them.
const Shadertext& pruefText() {
    static const std::string text = "#line 100001 1\n" + std::string(shader::licht::laHilfen) + std::string(kPruefRumpf);
    static const Shadereinstieg eintrag{"laPruefKopf", Stufe::compute, text, kTestdateien};
    static const Shadertext t{&eintrag};
    return t;
}

// Runs the test kernel once; the result buffer lives and dies with the engine's effects.
struct Kopfprobe : Testeffekt {
    // The lambda keeps the this pointer, so a probe must stay where it was built. It may run only
    // after construction, since aus is initialised after the base class.
    Kopfprobe()
        : Testeffekt("Kopfprobe",
                     [this](EffektSchritt& s) {
                         aus = Puffer::erzeugen(sizeof(Pruefung));
                         // The result buffer stands third, matching binding 3 in the shader, and
                         // the two nulls hold the places before it. With a local size of 1 there
                         // is a single invocation, so no two writes compete.
                         s.rechnen("laPruefKopf", {&s.eingang}, {nullptr, nullptr, &aus}, 1, 1);
                         s.durchreichen();
                     },
                     &pruefText()) {}
    Puffer aus;
};

TEST(LichtKopf, HashUndRauschenWieDasCpuModell) {
    Effektliste l;
    effektAnmelden<Kopfprobe>(l);
    Pruefstand p{l};
    ASSERT_EQ(p.rendern(testbild::flach(2, 2, 0, 0, 0), {"Kopfprobe"}, 0.0).breite, 2);
    // Checked before the buffer is read, so that a failed pass shows its own message instead of a
    // row of wrong numbers.
    ASSERT_FALSE(p.nativ.fehler()) << *p.nativ.fehler();
    auto* probe = dynamic_cast<Kopfprobe*>(p.nativ.effekt("Kopfprobe"));
    ASSERT_TRUE(probe && probe->aus);
    Pruefung g{};
    ASSERT_TRUE(probe->aus.lesen(&g, sizeof(g)));

    // These inputs, and the places, seeds, points and polygon points below, repeat the constants
    // in the shader text by hand. Change them in both places.
    const ref::U3 schluessel[4] = {{0, 0, 0}, {1, 2, 3}, {0xFFFFFFFFu, 7, 123456789u}, {12345, 67890, 7932}};
    for (int i = 0; i < 4; ++i) {
        const ref::U3 h = ref::pcg(schluessel[i]);
        // Exact, because unsigned arithmetic wraps modulo 2^32 in GLSL as in C++.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g.pcg[3 * i + k], h[k]) << i << " " << k;
        // A tolerance is needed here: the model takes the logarithm, root and cosine in double,
        // the shader in float.
        EXPECT_NEAR(g.gauss[i], ref::gauss(schluessel[i]), 2e-4) << i;
    }
    // The design's own numbers: pcg(1, 2, 3) seeds the key (1, 2, 1 * 7919 + 13) of laHash((1.5, 2.5), 1).
    EXPECT_EQ(ref::schluessel(1.5f, 2.5f, 1.0f), (ref::U3{1, 2, 7932}));
    // The negative places check that the key floors and does not truncate: -3.2 becomes -4, which
    // then wraps to 4294967292 as an unsigned key.
    const float orte[3][2] = {{0.5f, 0.5f}, {-3.2f, 7.9f}, {1000.7f, -2000.1f}};
    const float saaten[3] = {1.0f, 0.0f, 8.0f};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            // Exact even as a float: the hash keeps its top 24 bits and divides by 2^24, which a
            // float holds without rounding.
            EXPECT_EQ(g.hash[3 * i + k], ref::hash(orte[i][0], orte[i][1], saaten[k])) << i << " " << k;
            const auto h4 = ref::hash4(orte[i][0], orte[i][1], saaten[k]);
            for (int j = 0; j < 4; ++j) EXPECT_EQ(g.hash4[4 * (3 * i + k) + j], h4[j]) << i << " " << k << " " << j;
        }
    const double punkte[6][3] = {{0.25, 0.5, 0.75}, {-1.3, 2.7, 0.01}, {10.5, -7.25, 3.125},
                                 {0, 0, 0},         {123.456, 78.9, -0.5}, {-0.999, -0.001, 2.5}};
    for (int i = 0; i < 6; ++i) {
        // The casts to float give the model the same rounded inputs as the shader's constants. The
        // seed i + 1 matches the shader's float(i) + 1.0.
        const float soll = ref::wert3(float(punkte[i][0]), float(punkte[i][1]), float(punkte[i][2]), float(i + 1));
        EXPECT_NEAR(g.wert[i], soll, 2e-5) << i;
        EXPECT_GE(g.wert[i], 0.0f);
        EXPECT_LE(g.wert[i], 1.0f);
    }
    // At a lattice point value noise is the corner hash itself.
    EXPECT_EQ(g.wert[3], ref::ecke(0, 0, 0, 4));
    // The origin has no direction; the model takes angle 0 there and multiplies by length 0, so
    // the measure is 0.
    const double vieleck[4][2] = {{0.3, 0.1}, {-0.2, 0.45}, {0, 0}, {-0.7, -0.7}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(g.vieleck[i], ref::vieleck(vieleck[i][0], vieleck[i][1], 6, 0.26), 1e-5) << i;
        EXPECT_NEAR(g.vieleck[4 + i], ref::vieleck(vieleck[i][0], vieleck[i][1], 5, 0.26), 1e-5) << i;
    }
}

// The flare's per-pixel form of the n-gon measure (largest dot product with
// the edge normals) is the design's angle form.
TEST(LichtKopf, VieleckAlsGroessterNormalenabstand) {
    // A dot product with the normal at angle w is the length times cos(angle - w), which is
    // largest for the nearest normal. The angle form folds the angle to that same normal, so both
    // agree up to double rounding.
    for (int n : {5, 6, 8})
        for (int i = 0; i < 200; ++i) {
            // The different frequencies scatter the 200 points over many directions while the
            // reach in x grows from 0.1 to 2.09. The first point is (0, 0.2), exactly on the y
            // axis.
            const double x = std::sin(i * 1.7) * (0.1 + i * 0.01), y = std::cos(i * 2.3) * (0.2 + i * 0.005);
            EXPECT_NEAR(ref::vieleckNormalen(x, y, n, 0.26), ref::vieleck(x, y, n, 0.26), 1e-12) << n << " " << i;
        }
}

// ---- The measurement ----

using Messung = std::array<std::array<float, 4>, 8>;

// Reads the eight measured vec4 of the named effect after a frame. ADD_FAILURE and a zeroed result
// stand in for ASSERT, which cannot be used in a function that returns a value.
Messung lichtMessungTestLesen(Pruefstand& p, const std::string& name) {
    auto* e = dynamic_cast<LaEffekt*>(p.nativ.effekt(name));
    Messung m{};
    if (!e || !e->messPuffer()) {
        ADD_FAILURE() << name << ": keine Messung";
        return m;
    }
    // The context has to be current before the buffer can be read.
    p.gpu.aktivieren();
    EXPECT_TRUE(e->messPuffer()->lesen(m.data(), sizeof(m)));
    return m;
}

TEST(LichtMessung, SchwarzesBild) {
    Pruefstand p{lichtreferenz::nur<NativLaLichtstrahlen>()};
    ASSERT_EQ(p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Lichtstrahlen"}, 0.0).breite, 64);
    const Messung z = lichtMessungTestLesen(p, "Lichtstrahlen");
    // Every sample beats -1 and ties keep the lower slot: the top-left sample of the 8 x 6 copy.
    EXPECT_FLOAT_EQ(z[0][0], 0.5f / 8.0f);
    EXPECT_FLOAT_EQ(z[0][1], 0.5f / 6.0f);
    EXPECT_EQ(z[0][2], 0.0f);
    // With no light to weigh, the centroid takes its fallback (0.5, 0.3) and the light share is 0.
    EXPECT_EQ(z[1], (std::array<float, 4>{0.5f, 0.3f, 0.0f, 0.0f}));
    EXPECT_EQ(z[2], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(z[3], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(z[4], (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
    for (int i = 5; i < 8; ++i) EXPECT_EQ(z[i], (std::array<float, 4>{0, 0, 0, 0})) << i;
    // Without light the centroid stays where it was.
    p.rendern(testbild::flach(64, 48, 0, 0, 0), {"Lichtstrahlen"}, 0.04);
    // This second frame continues the chain, so it takes the easing path, and that must not move
    // the fallback either.
    EXPECT_EQ(lichtMessungTestLesen(p, "Lichtstrahlen")[1], (std::array<float, 4>{0.5f, 0.3f, 0.0f, 0.0f}));
}

// A white block of 11 x 9 pixels centred on (cx, cy), on a ground of grey 20.
BGRABild fleck(int w, int h, int cx, int cy) {
    return testbild::grau(w, h, [&](int x, int y) { return std::abs(x - cx) < 6 && std::abs(y - cy) < 5 ? 255 : 20; });
}

TEST(LichtMessung, SchwerpunktFolgtMitZwoelfProzent) {
    Pruefstand p{lichtreferenz::nur<NativLaLichtstrahlen>()};
    const BGRABild a = fleck(64, 48, 12, 10);
    const BGRABild b = fleck(64, 48, 48, 36);
    // The first frame of a chain measures afresh: b's own centroid, then a's.
    p.rendern(b, {"Lichtstrahlen"}, 5.0);
    const Messung mb = lichtMessungTestLesen(p, "Lichtstrahlen");
    p.rendern(a, {"Lichtstrahlen"}, 1.0);  // time going back restarts the effect
    const Messung ma = lichtMessungTestLesen(p, "Lichtstrahlen");
    // Without light, the centroid would be the fallback and not the spot.
    ASSERT_GT(mb[1][2], 0.0f);
    // The spots lie near 12 / 64 = 0.19 and 48 / 64 = 0.75, so these bounds make sure the centroid
    // has a real distance to cover. Were the two close together, the checks below would pass
    // without any easing.
    ASSERT_LT(ma[1][0], 0.4f);
    ASSERT_GT(mb[1][0], 0.6f);

    std::array<float, 2> c{ma[1][0], ma[1][1]};
    float anteil = ma[1][2];
    for (int k = 1; k <= 4; ++k) {
        // The times rise by a thirtieth of a second, so the effect is not restarted and keeps its
        // eased state.
        p.rendern(b, {"Lichtstrahlen"}, 1.0 + k / 30.0);
        const Messung m = lichtMessungTestLesen(p, "Lichtstrahlen");
        for (int i = 0; i < 2; ++i) {
            // The target is b's fresh measurement, as the picture stays the same. From 0.19
            // towards 0.75 the first step gives 0.19 + 0.12 * 0.56 = 0.257, and after four steps
            // 0.88^4, about 60 percent of the distance, is left. The model runs on from its own
            // value, not from the one read back, so a wrong factor adds up.
            c[i] += 0.12f * (mb[1][i] - c[i]);
            EXPECT_NEAR(m[1][i], c[i], 1e-5) << k << " " << i;
        }
        // The light share eases by the same factor as the position.
        anteil += 0.12f * (mb[1][2] - anteil);
        EXPECT_NEAR(m[1][2], anteil, 1e-6) << k;
    }
}

}  // namespace
