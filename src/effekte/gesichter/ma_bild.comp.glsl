// The morphed crop: the player's warped face, covered from the forehead down
// by the skin-matched target; in the drama's middle the rim blends to the
// camera picture. Outputs: the colour (texture 3) and the rim alpha (4).
#include "gs_gemeinsam.glsl"
#include "ma_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D O;
layout(binding = 1) uniform sampler2D Mb;
layout(binding = 2) uniform sampler2D klein;
layout(binding = 3, rgba32f) uniform writeonly image2D bild;
layout(binding = 4, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 q = g + ivec2(d.box.xy);
    vec2 p2 = vec2(g);
    float p = d.p[0].x, W = d.p[0].y, nase = d.p[0].z;
    bool drama = d.p[0].w > 0.5;
    float wa = gs_glatt(ma_rand(p2, d) / max(3.0, 0.08 * W));
    float gesicht = ma_innen(p2, d);
    float nehmen = drama ? p + 0.16 * sin(2.0 * GS_PI * 2.5 * p) * sin(GS_PI * p) : p;
    float mx = gs_glatt((nehmen - 0.22) / 0.65 + (nase - p2.y) / max(W, 1.0) * 0.18 * sin(GS_PI * p)) * gesicht;
    vec3 flaeche = roundEven(255.0 * texelFetch(O, q, 0).rgb) * (1.0 - mx) + 255.0 * texelFetch(Mb, q, 0).rgb * mx;
    vec3 farbe = flaeche;
    if (drama && p > 0.0 && p < 1.0) farbe = roundEven(255.0 * texelFetch(klein, q, 0).rgb) * (1.0 - wa) + flaeche * wa;
    imageStore(bild, q, vec4(farbe / 255.0, 1.0));
    imageStore(alpha, q, vec4(wa));
}
