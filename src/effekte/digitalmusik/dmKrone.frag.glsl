// "Spektrum-Krone": d[0..31] the falling bars, d[32..63] the peaks; extra =
// (-, beat envelope, form, colour mode). Positions in frame heights from the
// centre, y down; the angle 0 points up and grows clockwise, and bar k sits
// mirrored left and right, 0 at the top to 31 at the bottom.
#include "dmGemeinsam.glsl"
#include "dmDaten.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    float H = u.groesse.y;
    float px = 1.5 / H;
    float h = u.extra.y;
    vec3 b = lin(bild, uv).rgb;
    vec2 p = (gl_FragCoord.xy - u.groesse * 0.5) / H;
    float r = length(p);
    float w = atan2S(p.x, -p.y) / 6.2831853;
    float f = abs(w) * 64.0;
    int k = min(int(f), 31);
    float fr = fract(f);
    float R0 = 0.17 + 0.035 * h;
    float v = d[k];
    float sp = d[32 + k];
    float maske = 0.0;
    float glanz = 0.0;
    int form = int(u.extra.z);
    if (form == 0) {
        float L = 0.26 * v;
        float quer = smoothstep(0.08, 0.16, fr) * (1.0 - smoothstep(0.84, 0.92, fr));
        maske = quer * smoothstep(R0 - px, R0, r) * (1.0 - smoothstep(R0 + L, R0 + L + px, r));
        float s = R0 + 0.26 * sp + 0.008;
        maske = max(maske, quer * (1.0 - smoothstep(0.003, 0.003 + px, abs(r - s))) * step(0.02, sp));
        glanz = quer * exp(-max(0.0, r - R0 - L) * 40.0) * step(R0, r) * v;
    } else if (form == 1) {
        for (int i = 0; i < 8; ++i) {
            float pegel = (d[4 * i] + d[4 * i + 1] + d[4 * i + 2] + d[4 * i + 3]) / 4.0;
            float ri = R0 + 0.035 * float(i) + 0.03 * v * (0.3 + 0.1 * float(i));
            float dicke = 0.002 + 0.01 * pegel;
            maske = max(maske, (1.0 - smoothstep(dicke, dicke + px, abs(r - ri))) * (0.25 + 0.75 * pegel));
            glanz += exp(-abs(r - ri) * 90.0) * pegel * 0.35;
        }
    } else {
        float a = (float(k) + 0.5) / 64.0 * 6.2831853 * sign(w + 1e-6);
        vec2 q = vec2(sin(a), -cos(a)) * (R0 + 0.26 * v);
        float e = distance(p, q);
        float rad = 0.006 + 0.012 * v;
        maske = 1.0 - smoothstep(rad, rad + px, e);
        glanz = exp(-60.0 * e) * v;
    }
    int fa = int(u.extra.w);
    vec3 farb;
    if (fa == 0) {
        farb = dmFarbton(float(k) / 40.0 + u.zeit * 0.05);
    } else if (fa == 1) {
        vec3 c = lin(bild, vec2(0.5) + p * vec2(H / u.groesse.x, 1.0) * 0.6).rgb;
        farb = c / max(dmMaxKanal(c), 0.2);
    } else {
        farb = vec3(1.0);
    }
    float innen = 1.0 - smoothstep(R0 - 0.01, R0, r);
    vec3 c = b * (0.78 + 0.22 * innen) * (1.0 - 0.5 * maske);
    c += farb * (maske * (1.0 + 0.4 * h) + 0.5 * glanz);
    c += farb * 0.25 * h * (1.0 - smoothstep(0.0, 0.006, abs(r - R0)));
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
