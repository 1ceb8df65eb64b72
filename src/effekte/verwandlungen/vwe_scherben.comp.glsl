// vwe_scherben: the flying shards, each a patch of the atlases mapped by its
// inverse motion, lit along its edge gradient; later shards lie over earlier
// ones. Output: premultiplied colour and coverage.
// Textures: colour atlas 0, gradient atlas 1, layer 2 (written);
// buffers: record 1, shards 2 (five vec4 each), tile lists 3 (tiles across,
// down, offsets per tile, shard indices): a work group is one 16 x 16 tile
// and loops over the shards whose cover box meets it only (a CPU driver
// would run every shard's body for every pixel otherwise).
#include "vwe_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D atlasFarbe;
layout(binding = 1) uniform sampler2D atlasGrad;
layout(binding = 2) writeonly uniform image2D lage;
layout(std430, binding = 2) readonly buffer Stuecke { vec4 st[]; };
layout(std430, binding = 3) readonly buffer Kacheln { int kachel[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 p = vec2(g);
    vec3 L = vec3(0.0);
    float deckung = 0.0;
    int n = min(P.n, st.length() / 5);
    int kx = kachel[0], ky = kachel[1];
    ivec2 kt = ivec2(gl_WorkGroupID.xy);
    int t = kt.y * kx + kt.x;
    bool da = kt.x < kx && kt.y < ky && 3 + t < kachel.length();
    int von = da ? kachel[2 + t] : 0;
    int bis = da ? min(kachel[3 + t], kachel.length()) : 0;
    for (int j = von; j < bis; ++j) {
        int k = kachel[j];
        if (k < 0 || k >= n) continue;
        vec4 box = st[5 * k + 3];
        if (p.x < box.x || p.x >= box.z || p.y < box.y || p.y >= box.w) continue;
        vec4 inv = st[5 * k], tl = st[5 * k + 1], at = st[5 * k + 2];
        float glanz = st[5 * k + 4].x;
        vec2 q = p - tl.xy;
        vec2 src = vec2(inv.x * q.x + inv.y * q.y, inv.z * q.x + inv.w * q.y) + 1.0;
        if (src.x <= -1.0 || src.y <= -1.0 || src.x >= at.z || src.y >= at.w) continue;
        vec2 f = floor(src);
        vec2 a = src - f;
        vec3 rgb = vec3(0.0);
        float alpha = 0.0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                vec2 tap = f + vec2(float(i), float(j));
                if (tap.x < 0.0 || tap.y < 0.0 || tap.x >= at.z || tap.y >= at.w) continue;
                float w = (i == 0 ? 1.0 - a.x : a.x) * (j == 0 ? 1.0 - a.y : a.y);
                ivec2 t = ivec2(at.xy + tap);
                vec4 c = texelFetch(atlasFarbe, t, 0);
                vec4 gr = texelFetch(atlasGrad, t, 0);
                float kante = clamp(-(gr.x * tl.z + gr.y * tl.w) * 1.1, -1.0, 1.0);
                rgb += (c.rgb + (kante * 140.0 + glanz) * c.a) * w;
                alpha += c.a * w;
            }
        L = L * (1.0 - alpha) + rgb;
        deckung = max(deckung, alpha);
    }
    imageStore(lage, g, vec4(L, deckung));
}
