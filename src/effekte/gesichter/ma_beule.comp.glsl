// Drama: bulges travel under the skin. The displacement field is evaluated
// on every second pixel and interpolated; it fades towards the crop's edge
// and outside the face.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D R;
layout(binding = 1, rgba32f) uniform writeonly image2D bild;
layout(binding = 2) uniform sampler2D WA;
layout(binding = 3, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
// Per bulge: (centre u, v, radius, inflation), (direction u, v, push, active).
layout(std430, binding = 2) readonly buffer Beulen { vec4 be[8]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 q = g + ivec2(d.box.xy);
    vec2 wh = d.box.zw;
    float W = d.p[0].y;
    vec2 c = d.p[1].xy, Q = d.p[1].zw, N = d.p[2].xy;
    vec2 hs = floor((wh + 1.0) / 2.0);
    vec2 f = clamp((vec2(g) + 0.5) * hs / wh - 0.5, vec2(0.0), hs - 1.0);
    vec2 xy = 2.0 * f;
    float u = dot(xy - c, Q) / W, v = dot(xy - c, N) / W;
    vec2 s = vec2(0.0);
    for (int i = 0; i < 4; ++i) {
        vec4 b0 = be[2 * i], b1 = be[2 * i + 1];
        if (b1.w < 0.5) continue;
        vec2 r = vec2(u, v) - b0.xy;
        float gb = exp(-dot(r, r) / (2.0 * b0.z * b0.z));
        s -= r * b0.w * gb;
        float entlang = r.x * b1.x + r.y * b1.y;
        float kamm = b1.z * gb * (1.0 + 0.6 * sin(4.0 * entlang / b0.z));
        s -= b1.xy * kamm;
    }
    float rand = min(min(xy.x, xy.y), min(wh.x - 1.0 - xy.x, wh.y - 1.0 - xy.y));
    float fa = sqrt((u / 0.62) * (u / 0.62) + ((v - 0.1) / 0.78) * ((v - 0.1) / 0.78));
    float abfall = clamp(rand / max(0.12 * W, 3.0), 0.0, 1.0) * clamp((1.25 - fa) / 0.35, 0.0, 1.0);
    vec2 versatz = W * abfall * (s.x * Q + s.y * N);
    vec3 farbe = gs_bilinear(R, vec2(g) + versatz, d.box).rgb;
    imageStore(bild, q, vec4(farbe, 1.0));
    imageStore(alpha, q, vec4(texelFetch(WA, q, 0).r > 0.0 ? 1.0 : clamp(3.0 * abfall, 0.0, 1.0)));
}
