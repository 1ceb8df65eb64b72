// The GPU layer on llvmpipe: context, record layout, orientation, pass
// bindings, rounding helpers.

#include <gtest/gtest.h>

#include <cstring>

#include "GpuTestHilfen.h"
#include "Puffer.h"
#include "Zeit.h"

namespace {

// Stores each field as its raw 32 bits, so no float conversion can hide a difference.
// `uint(u.bild)` keeps the bit pattern of a negative number. Sixteen words make up the 64 bytes
// the test compares.
constexpr Shadereinstieg kUmlauf{"umlauf", Stufe::compute, R"glsl(#line 100001 1
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Aus { uint w[16]; } aus;
void main() {
    aus.w[0] = floatBitsToUint(u.groesse.x); aus.w[1] = floatBitsToUint(u.groesse.y);
    aus.w[2] = floatBitsToUint(u.zeit); aus.w[3] = uint(u.bild);
    aus.w[4] = floatBitsToUint(u.pegel); aus.w[5] = floatBitsToUint(u.bass);
    aus.w[6] = floatBitsToUint(u.mitte); aus.w[7] = floatBitsToUint(u.hoehen);
    for (int i = 0; i < 4; ++i) {
        aus.w[8 + i] = floatBitsToUint(u.zufall[i]);
        aus.w[12 + i] = floatBitsToUint(u.extra[i]);
    }
}
)glsl", kTestdateien};

// Work groups are 16 by 16 while the test images are 7 by 5, so a group has threads beyond the
// picture; `imGitter` keeps them from writing.
constexpr Shadereinstieg kKopieBild{"kopieBild", Stufe::compute, R"glsl(#line 100001 1
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba8) uniform readonly image2D quelle;
layout(binding = 1, rgba8) uniform writeonly image2D ziel;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(p)) imageStore(ziel, p, imageLoad(quelle, p));
}
)glsl", kTestdateien};

constexpr Shadereinstieg kOrt{"ort", Stufe::fragment, R"glsl(#line 100001 1
void main() {
    // pixel position and uv at the pixel centre, in 1/255 steps
    farbe = vec4(floor(gl_FragCoord.xy) / 255.0, rundeWeg(uv.x * u.groesse.x - 0.5) / 255.0, 1.0);
}
)glsl", kTestdateien};

// Counts the threads inside the grid and keeps the largest coordinates seen. It never resets the
// fields, so the counts hold only if the buffer starts out zeroed.
constexpr Shadereinstieg kZaehlen{"zaehlen", Stufe::compute, R"glsl(#line 100001 1
layout(local_size_x = 16, local_size_y = 16) in;
layout(std430, binding = 1) buffer Zahl { uint n; uint maxX; uint maxY; } z;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    atomicAdd(z.n, 1u);
    atomicMax(z.maxX, uint(p.x));
    atomicMax(z.maxY, uint(p.y));
}
)glsl", kTestdateien};

// In std430 the 32 floats fill bytes 0 to 127 and the integers start at 128; the test reads them
// back in two parts at those offsets.
constexpr Shadereinstieg kRunden{"runden", Stufe::compute, R"glsl(#line 100001 1
layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Aus { float f[32]; int i[32]; } aus;
void main() {
    float x[6] = float[6](0.5, -0.5, 1.5, -1.5, 2.5, -2.5);
    for (int k = 0; k < 6; ++k) {
        aus.f[k] = rundeWeg(x[k]);
        aus.f[6 + k] = rundeGerade(x[k]);
    }
    aus.f[12] = fmodC(-5.5, 2.0);
    aus.f[13] = fmodC(5.5, -2.0);
    aus.f[14] = atan2S(0.0, 0.0);
    aus.f[15] = atan2S(1.0, 0.0);
    aus.f[16] = bruch(-1e-9);
    aus.i[0] = modC(-7, 3);
    aus.i[1] = modPos(-7, 3);
    aus.i[2] = divC(-7, 2);
    aus.i[3] = modPos(7, -3);
    aus.i[4] = zuInt(-3.7);
    aus.i[5] = zuInt(1e20);
    aus.i[6] = zuInt(-1e20);
    aus.i[7] = int(zuUint(-1.0));
    aus.i[8] = zuInt(0.0 / 0.0 * u.groesse.x);
}
)glsl", kTestdateien};

const Shadertext kTestText{&kUmlauf, &kKopieBild, &kOrt, &kZaehlen, &kRunden};

// Member order matters: the textures come from `p.gpu`, and `schritt` is built from everything
// above it, so it must stay last.
struct GpuTest : ::testing::Test {
    Pruefstand p{{[] { return std::make_unique<Testeffekt>("Test", nullptr, &kTestText); }}};
    Befehlspuffer cb;
    Textur ein = p.gpu.zielTextur(7, 5);
    Textur aus = p.gpu.zielTextur(7, 5, true);
    EffektUniforms u;
    EffektSchritt schritt{cb, p.gpu, ein, aus, u, p.nativ, nullptr};
};

TEST_F(GpuTest, KontextIstOpenGL43CoreOhneFenster) {
    EXPECT_NE(p.gpu.beschreibung().find("Core Profile"), std::string::npos) << p.gpu.beschreibung();
    // An empty CPU texture becomes 1 by 1 and remains usable, whereas a target with a zero side or
    // one beyond `kBildGrenze` is refused and tests false.
    const Textur t = p.gpu.cpuTextur(0, 0);
    ASSERT_TRUE(t);
    EXPECT_EQ(t.breite(), 1);
    EXPECT_EQ(t.hoehe(), 1);
    EXPECT_FALSE(p.gpu.zielTextur(0, 5));
    EXPECT_FALSE(p.gpu.zielTextur(kBildGrenze + 1, 5));
}

TEST_F(GpuTest, UniformRecordKommtBitgenauAn) {
    Puffer puffer = Puffer::erzeugen(64);
    schritt.u = EffektUniforms{{384.0f, 288.0f}, 12.375f, -7, 2.5f, 0.25f, 0.5f, 0.75f, {0.1f, 0.2f, 0.3f, 0.4f}, {}};
    // The last argument replaces `extra` for this one pass only, which is why the expected record
    // differs from `schritt.u` in that field.
    schritt.rechnen("umlauf", {}, {&puffer}, 1, 1, Vier{9.0f, -1.0f, 0.5f, 3.0f});
    cb.abschliessen();
    uint32_t w[16];
    ASSERT_TRUE(puffer.lesen(w, sizeof w));
    EffektUniforms zurueck;
    std::memcpy(&zurueck, w, 64);
    EffektUniforms erwartet = schritt.u;
    erwartet.extra = {9.0f, -1.0f, 0.5f, 3.0f};
    // Comparing bytes checks field order and padding as well as values: a shifted field would show
    // up here.
    EXPECT_EQ(std::memcmp(&zurueck, &erwartet, 64), 0);
    // The step's own record keeps its extra for the next pass.
    EXPECT_EQ(schritt.u.extra, (Vier{0, 0, 0, 0}));
}

TEST_F(GpuTest, BildKommtUnverdrehtDurchZeichnenUndRechnen) {
    // An odd, non-square size with a gradient, so a flipped row or a wrong row length changes the
    // result.
    const BGRABild bild = testbild::verlauf(7, 5);
    ASSERT_TRUE(ein.hochladen(bild));
    schritt.zeichnen("effektKopie");
    cb.abschliessen();
    EXPECT_EQ(aus.auslesen(), bild);  // row 0 stays on top, B, G, R in place

    Textur aus2 = p.gpu.zielTextur(7, 5);
    schritt.rechnen("kopieBild", {&ein, &aus2});
    cb.abschliessen();
    EXPECT_EQ(aus2.auslesen(), bild);
}

TEST_F(GpuTest, FragmentSiehtSeinePixelposition) {
    schritt.u.groesse = {7.0f, 5.0f};
    schritt.zeichnen("ort", nullptr, std::vector<const Textur*>{});
    cb.abschliessen();
    const BGRABild b = aus.auslesen();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const uint8_t* px = b.pixel(x, y);
            EXPECT_EQ(px[2], x) << x << "," << y;  // r
            EXPECT_EQ(px[1], y) << x << "," << y;  // g
            EXPECT_EQ(px[0], x) << x << "," << y;  // b: uv.x at the pixel centre
        }
}

TEST_F(GpuTest, RechnenStartetGenauDieVerlangtenFaeden) {
    struct Faelle { int b, h; uint32_t n, maxX, maxY; };
    // 17 by 33 doesn't divide by 16: covering it takes 2 by 3 groups, 1536 threads, of which only
    // 17 * 33 = 561 may count, with highest coordinates 16 and 32.
    for (const Faelle f : {Faelle{100, 1, 100, 99, 0}, Faelle{17, 33, 17 * 33, 16, 32}, Faelle{16, 16, 256, 15, 15}}) {
        Puffer z = Puffer::erzeugen(12);
        schritt.rechnen("zaehlen", {}, {&z}, f.b, f.h);
        cb.abschliessen();
        uint32_t w[3];
        ASSERT_TRUE(z.lesen(w, sizeof w));
        EXPECT_EQ(w[0], f.n) << f.b << "x" << f.h;
        EXPECT_EQ(w[1], f.maxX);
        EXPECT_EQ(w[2], f.maxY);
    }
}

TEST_F(GpuTest, FehlendeFunktionLaesstIhrZielUnberuehrt) {
    const BGRABild bild = testbild::verlauf(7, 5);
    ASSERT_TRUE(aus.hochladen(bild));
    schritt.zeichnen("gibtEsNicht");
    // `aus` is bound as an image the shader could write to, so unchanged content shows that the
    // pass was skipped.
    schritt.rechnen("gibtEsAuchNicht", {&ein, &aus});
    cb.abschliessen();
    EXPECT_EQ(aus.auslesen(), bild);
    EXPECT_EQ(p.nativ.pipeline("gibtEsNicht"), nullptr);
    // A compute entry is no draw pipeline and the reverse.
    EXPECT_EQ(p.nativ.pipeline("umlauf"), nullptr);
    EXPECT_EQ(p.nativ.computePipeline("ort"), nullptr);
    EXPECT_NE(p.nativ.computePipeline("umlauf"), nullptr);
    // Looking up an unknown name, or one of the wrong stage, yields null without counting as a
    // compile error.
    EXPECT_FALSE(p.nativ.fehler());
}

TEST_F(GpuTest, RundungshelferFolgenC) {
    Puffer puffer = Puffer::erzeugen(256);
    schritt.rechnen("runden", {}, {&puffer}, 1, 1);
    cb.abschliessen();
    float f[32];
    int32_t i[32];
    ASSERT_TRUE(puffer.lesen(f, sizeof f));
    ASSERT_TRUE(puffer.lesen(i, sizeof i, sizeof f));
    const float weg[6] = {1, -1, 2, -2, 3, -3};
    // EXPECT_EQ treats -0.0f and 0 as equal, so the sign of that zero isn't checked. Ties go to
    // the even neighbour: 1.5 and 2.5 both give 2, where `weg` has 2 and 3.
    const float gerade[6] = {0, -0.0f, 2, -2, 2, -2};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(f[k], weg[k]) << k;
        EXPECT_EQ(f[6 + k], gerade[k]) << k;
    }
    // The remainder takes the sign of the dividend, as in C: -5.5 = -2 * 2 - 1.5, and 5.5 with
    // divisor -2 leaves 1.5.
    EXPECT_FLOAT_EQ(f[12], -1.5f);
    EXPECT_FLOAT_EQ(f[13], 1.5f);
    EXPECT_EQ(f[14], 0.0f);
    EXPECT_FLOAT_EQ(f[15], 1.5707964f);
    // For -1e-9, `x - floor(x)` rounds to exactly 1.0 in float; the helper must stay below 1.
    EXPECT_LT(f[16], 1.0f);
    // -7 by 3 leaves -1 in C but 2 with `modPos`; division and conversion cut towards zero. 1e20
    // stops at 2147483520, the largest float below 2^31, and -1e20 at INT32_MIN. A negative value
    // becomes 0 as unsigned, and NaN becomes 0.
    const int32_t ganz[9] = {-1, 2, -3, 1, -3, 2147483520, INT32_MIN, 0, 0};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(i[k], ganz[k]) << k;
}

TEST(Zeit, ErsatzUhrGiltSolangeSieLebt) {
    const double vorher = Zeit::jetzt();
    EXPECT_GE(vorher, 0.0);
    {
        Zeit::Ersatz uhr(100.0);
        EXPECT_EQ(Zeit::jetzt(), 100.0);
        uhr.weiter(0.25);
        EXPECT_EQ(Zeit::jetzt(), 100.25);
    }
    // Distinguishes the clocks only while the real one reads less than 100, the value the
    // replacement started from.
    EXPECT_LT(Zeit::jetzt(), 100.0);
    EXPECT_GE(Zeit::jetzt(), vorher);
}

TEST(Sperre, WurfLaesstSieFrei) {
    Sperre s;
    EXPECT_THROW(s.mit([]() -> int { throw std::runtime_error("x"); }), std::runtime_error);
    // Succeeds only if the exception released the lock on its way out. The `unlock` then undoes
    // this `try_lock`, so the next `mit` starts from a free lock and can hand back the function's
    // result.
    EXPECT_TRUE(s.try_lock());
    s.unlock();
    EXPECT_EQ(s.mit([] { return 7; }), 7);
}

}  // namespace
