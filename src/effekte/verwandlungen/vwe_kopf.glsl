// Ice and shattering: the per-frame record every ice kernel reads (buffer 1,
// 64 bytes, the CPU's layout) and the ice composite of one pixel.
// The dust sums are fixed-point integers (weight x 65536): integer atomics
// add in any order to the same total, so a frame is the same on every run.
#include "vw_kopf.glsl"

layout(std430, binding = 1) readonly buffer VweParam {
    vec2 groesse;    // scene width, height
    float t;         // effect time 0 .. 6.8
    float reveal;    // fade-in over the untouched scene
    float tau;       // seconds since the burst
    float schwere;   // px/s^2
    float bodenPx;   // floor row
    float bh;        // person box height
    vec2 aufprall;   // impact point
    float bw;        // person box width
    float nebel;     // mist strength, 0 when off
    int n;           // shard records
    int staubN;      // dust particles
    int mitStaub;    // 1 when the dust passes ran this frame
    int r;
} P;

const float vweStaubEins = 65536.0;

// Frost, ice and cracks over the scene colour sc (0..255) at time t, from the
// four prepared fields of the pixel.
vec3 vweEis(vec4 a, vec4 bb, vec4 cc, vec4 dd, vec3 sc, float t) {
    float seit = t - a.a;
    float reif = clamp(seit / 0.22, 0.0, 1.0);
    float klar = vwGlatt((seit - 0.15) / 0.55);
    float frost = reif * (1.0 - klar * (1.0 - cc.a));
    float wachsen = t > 3.0 ? clamp((t - bb.a) / 0.08, 0.0, 1.0) : 0.0;
    vec3 eis = wachsen > 0.0 ? bb.rgb : a.rgb;
    eis = eis * (1.0 - dd.r * wachsen * 0.2) + dd.g * wachsen * vec3(150.0, 168.0, 180.0);
    eis = eis * (1.0 - frost) + cc.rgb * frost;
    float menge = reif * dd.b;
    return sc * (1.0 - menge) + clamp(eis, 0.0, 255.0) * menge;
}
