// The playback's hand-written filter of 8-bit textures (nvhsE_filter8.glsl)
// against the sampler's linear read, bit for bit: the hand-filtered luma
// taps give the same bytes only while this holds.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "EffektSchritt.h"
#include "GpuTestHilfen.h"
#include "vhs_shader.h"

namespace {
// Each invocation reads one pseudo-random position from -0.1 to 1.1 by hand and through the
// sampler. The fixed-point position has 8 fraction bits: the shift gives the texel, also rounding
// down below 0, and the mask gives the weight. Both neighbours are clamped to the edge. zahl[0]
// counts reads, zahl[1] those whose bits differ.
constexpr std::string_view kRumpf = R"(
layout(local_size_x = 64) in;
layout(binding = 0) uniform sampler2D t;
layout(std430, binding = 1) buffer Aus { uint zahl[2]; };
uint pcg(uint v) {
    uint s = v * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}
float zufall(uint a) { return float(pcg(a) >> 8u) / 16777216.0; }
void main() {
    uint id = gl_GlobalInvocationID.x;
    ivec2 n = textureSize(t, 0);
    // Half the reads anywhere (edges and beyond included), half on row centres as the playback reads.
    vec2 q = vec2(zufall(2u * id + uint(u.extra.x)), zufall(2u * id + 1u + uint(u.extra.x))) * 1.2 - 0.1;
    if ((id & 1u) == 1u) q.y = (floor(q.y * float(n.y)) + 0.5) / float(n.y);
    int sx = nvhsE_fest8(q.x, n.x), sy = nvhsE_fest8(q.y, n.y);
    int x0 = sx >> 8, y0 = sy >> 8;
    int xa = clamp(x0, 0, n.x - 1), xb = clamp(x0 + 1, 0, n.x - 1);
    int ya = clamp(y0, 0, n.y - 1), yb = clamp(y0 + 1, 0, n.y - 1);
    vec3 oben = nvhsE_lerp8(nvhsE_ganz8(t, ivec2(xa, ya)), nvhsE_ganz8(t, ivec2(xb, ya)), sx & 255);
    vec3 unten = nvhsE_lerp8(nvhsE_ganz8(t, ivec2(xa, yb)), nvhsE_ganz8(t, ivec2(xb, yb)), sx & 255);
    vec3 hand = nvhsE_lerp8(oben, unten, sy & 255) * u.extra.y;
    atomicAdd(zahl[0], 1u);
    if (any(notEqual(floatBitsToUint(hand), floatBitsToUint(textureLod(t, q, 0.0).rgb)))) atomicAdd(zahl[1], 1u);
}
)";

// The filter source comes before the body, which calls its functions. The objects are static
// because the returned text points to the entry, whose address must stay valid.
const Shadertext& vhsEchtFilter8TestPruefText() {
    static const std::string text = "#line 100001 1\n" + std::string(shader::vhs::nvhsE_filter8) + std::string(kRumpf);
    static const Shadereinstieg eintrag{"vhsFilter8Probe", Stufe::compute, text, kTestdateien};
    static const Shadertext t{&eintrag};
    return t;
}

// 262144 reads, which is 4096 groups of the shader's 64 invocations.
constexpr int kLesungen = 1 << 18;

struct Filterprobe : Testeffekt {
    // The lambda holds this, so the object must stay at its address as long as frames are
    // rendered.
    Filterprobe()
        : Testeffekt("Filterprobe",
                     [this](EffektSchritt& s) {
                         // The shader only adds to the counters, so each frame starts with a new
                         // buffer set to zero.
                         aus = Puffer::erzeugen(2 * sizeof(uint32_t));
                         const uint32_t null[2] = {0, 0};
                         if (aus) aus.neuBeschreiben(null, sizeof null);
                         // float(1 / 255) as a value, not a constant the compiler could fold.
                         s.rechnen("vhsFilter8Probe", {&s.eingang}, {&aus}, kLesungen, 1,
                                   Vier{static_cast<float>(++runde * 7919), std::bit_cast<float>(0x3B808081u), 0, 0});
                         s.durchreichen();
                     },
                     &vhsEchtFilter8TestPruefText()) {}
    Puffer aus;
    // Counts the frames; multiplied by 7919 it shifts the random sequence, so each picture size is
    // read at other positions.
    int runde = 0;
};
}  // namespace

TEST(VhsEchtFilter8, GleichDemSampler) {
    Effektliste l;
    effektAnmelden<Filterprobe>(l);
    Pruefstand p{l};
    auto* probe = dynamic_cast<Filterprobe*>(p.nativ.effekt("Filterprobe"));
    ASSERT_NE(probe, nullptr);
    std::mt19937 g(43);
    // Even, odd and tiny sizes; at 1 x 1 both neighbours clamp to the same texel.
    for (const auto& [w, h] : {std::pair{384, 288}, std::pair{101, 77}, std::pair{17, 9}, std::pair{1, 1}}) {
        BGRABild b(w, h);
        for (size_t i = 0; i < b.daten.size(); ++i) b.daten[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(g() & 255);
        ASSERT_EQ(p.rendern(b, {"Filterprobe"}, 0.0).breite, w);
        ASSERT_FALSE(p.nativ.fehler()) << *p.nativ.fehler();
        ASSERT_TRUE(probe->aus);
        uint32_t zahl[2] = {0, 0};
        ASSERT_TRUE(probe->aus.lesen(zahl, sizeof zahl));
        // Without this count a dispatch that never ran would also report 0 differences and pass.
        EXPECT_EQ(zahl[0], static_cast<uint32_t>(kLesungen)) << w << "x" << h;
        EXPECT_EQ(zahl[1], 0u) << w << "x" << h;
    }
}
