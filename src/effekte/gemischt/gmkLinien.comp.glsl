// Contour laboratory, particles: each segment drawn into the trails in gold
// with anti-aliasing one pixel wide (as a line of width 1 with LINE_AA).
// Where two segments touch one pixel, either write may land last.
#include "gmKopf.glsl"
layout(local_size_x = 64) in;
layout(binding = 0, rgba8) coherent uniform image2D spuren;
layout(std430, binding = 1) readonly buffer Segmente { vec4 segmente[]; };
layout(std430, binding = 2) readonly buffer Zaehler { uint zaehler[]; };

void main() {
    uint g = gl_GlobalInvocationID.x;
    if (g >= min(zaehler[2], uint(segmente.length()))) return;
    vec4 s = segmente[g];
    vec2 a = s.xy;
    vec2 b = s.zw;
    ivec2 n = imageSize(spuren);
    ivec2 von = max(ivec2(floor(min(a, b))) - 1, ivec2(0));
    ivec2 bis = min(ivec2(floor(max(a, b))) + 1, n - 1);
    const vec3 gold = vec3(255.0, 210.0, 80.0) / 255.0;
    vec2 ab = b - a;
    float ab2 = max(dot(ab, ab), 0.000001);
    for (int y = von.y; y <= bis.y; ++y)
        for (int x = von.x; x <= bis.x; ++x) {
            vec2 q = vec2(x, y);
            float t = clamp(dot(q - a, ab) / ab2, 0.0, 1.0);
            float abstand = length(q - (a + ab * t));
            float deckung = clamp(1.0 - abstand, 0.0, 1.0);
            if (deckung > 0.0) {
                vec3 alt = imageLoad(spuren, ivec2(x, y)).rgb;
                imageStore(spuren, ivec2(x, y), vec4(rundeWeg(255.0 * (alt + (gold - alt) * deckung)) / 255.0, 1.0));
            }
        }
}
