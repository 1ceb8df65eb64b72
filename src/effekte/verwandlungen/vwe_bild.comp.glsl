// vwe_bild: after the burst, the shards over the inpainted background with a
// contact shadow near the floor, then dust spots and a burst of mist.
// Textures: shard layer 0, blurred layer 1, blurred dust 2, background 3,
// result 4 (written); buffer: record 1.
#include "vwe_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D lage;
layout(binding = 1) uniform sampler2D deckBlur;
layout(binding = 2) uniform sampler2D staub;
layout(binding = 3) uniform sampler2D hinten;
layout(binding = 4) writeonly uniform image2D ergebnis;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec4 l = texelFetch(lage, p, 0);
    // The coverage two rows higher casts the shadow (wrapping at the top).
    ivec2 n = textureSize(deckBlur, 0);
    float sh = texelFetch(deckBlur, vwRest(ivec2(p.x, p.y - 2), n), 0).a;
    float nahBoden = clamp(1.0 - (P.bodenPx - float(p.y)) / max(1.0, 0.25 * P.bh), 0.0, 1.0);
    vec3 res = texelFetch(hinten, p, 0).rgb * (1.0 - sh * nahBoden * 0.45);
    res = res * (1.0 - 0.9 * l.a) + clamp(l.rgb, 0.0, 255.0) * 0.9 * l.a;
    if (P.mitStaub != 0) {
        float flecken = clamp(texelFetch(staub, p, 0).r * 3.5, 0.0, 1.0);
        if (P.nebel > 0.0) {
            float r = max(1.0, P.bw * (0.15 + 0.5 * P.tau));
            vec2 d = vec2(p) - P.aufprall;
            flecken += exp(-d.y * d.y / (2.0 * r * r)) * exp(-d.x * d.x / (2.0 * r * r)) * P.nebel;
        }
        float wolke = clamp(flecken, 0.0, 1.0);
        res = res * (1.0 - wolke) + vec3(228.0, 238.0, 248.0) * wolke;
    }
    imageStore(ergebnis, p, vec4(floor(clamp(res, 0.0, 255.0)), 1.0));
}
