// lm36_bild: chrome shading of the melt field over the background.
// Textures: a 0, a blurred 0.85 1, a blurred 3 2, frozen scene 3,
// background 4, environment 5, room 6, result 7 (written, 0..255).
#include "lm36_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D a;
layout(binding = 1) uniform sampler2D a1;
layout(binding = 2) uniform sampler2D a3;
layout(binding = 3) uniform sampler2D szene;
layout(binding = 4) uniform sampler2D hinten;
layout(binding = 5) uniform sampler2D umgebung;
layout(binding = 6) uniform sampler2D raum;
layout(binding = 7) writeonly uniform image2D ergebnis;

float lm36D(int x, int y) { return texelFetch(a1, vwSpiegel101(ivec2(x, y), textureSize(a1, 0)), 0).g; }

void main() {
    ivec2 ip = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(ip)) return;
    int x = ip.x, y = ip.y;
    vec4 f = texelFetch(a, ip, 0);
    float alpha = f.r;
    float pw = f.b;
    float sx = (lm36D(x + 1, y - 1) + 2.0 * lm36D(x + 1, y) + lm36D(x + 1, y + 1)) -
               (lm36D(x - 1, y - 1) + 2.0 * lm36D(x - 1, y) + lm36D(x - 1, y + 1));
    float sy = (lm36D(x - 1, y + 1) + 2.0 * lm36D(x, y + 1) + lm36D(x + 1, y + 1)) -
               (lm36D(x - 1, y - 1) + 2.0 * lm36D(x, y - 1) + lm36D(x + 1, y - 1));
    vec3 n = normalize(vec3(-0.125 * sx, -0.125 * sy - 1.15 * pw, 1.0));
    vec3 r = vec3(2.0 * n.z * n.x, 2.0 * n.z * n.y, 2.0 * n.z * n.z - 1.0);
    float eu = (atan2S(r.x, r.z) / (2.0 * 3.14159265) + 0.5) * 511.0;
    float ev = acos(clamp(-r.y, -1.0, 1.0)) / 3.14159265 * 255.0;
    vec3 chrom = vwRemap(umgebung, vwWrap, vec2(eu, ev)).rgb;
    float w = float(effektGitter.x), h = float(effektGitter.y);
    vec2 rp = vec2(float(x) / max(1.0, w - 1.0) * 511.0 + 145.0 * r.x, 255.0 - float(y) / max(1.0, h - 1.0) * 170.0 + 95.0 * r.y);
    chrom = 0.75 * chrom + 0.35 * vwRemap(raum, vwSpiegel, rp).rgb;
    float la = max(0.0, -0.38 * n.x - 0.42 * n.y + 0.824 * n.z);
    float lb = max(0.0, 0.55 * n.x - 0.22 * n.y + 0.805 * n.z);
    chrom += 190.0 * pow(la, 70.0) + 115.0 * pow(lb, 110.0);
    chrom *= 0.90 + 0.10 * pow(max(0.0, 1.0 - n.z), 5.0);
    vec3 hoch = 200.0 + 55.0 * (1.0 - exp(-(chrom - 200.0) / 95.0));
    chrom = mix(chrom, hoch, greaterThan(chrom, vec3(200.0)));
    vec3 bg = texelFetch(hinten, ip, 0).rgb * (1.0 - 0.16 * P.melt * texelFetch(a3, ip, 0).r);
    vec3 warped = vwRemap(szene, vwLin, lm36Karte(vec2(ip))).rgb * 255.0;
    vec3 objekt = warped * (1.0 - P.mm) + chrom * P.mm;
    vec3 res = bg * (1.0 - alpha) + objekt * alpha;
    res = texelFetch(szene, ip, 0).rgb * 255.0 * (1.0 - P.reveal) + res * P.reveal;
    imageStore(ergebnis, ip, vec4(clamp(res, 0.0, 255.0), 1.0));
}
