// The skull at half size: bone from face-coordinate shapes (skull, eye
// sockets, brows, nose opening, teeth, cheekbones and hollows) and flesh as
// the area-averaged grey of the crop (u.extra = x0, y0, w, h of the crop).
#include "gs_gemeinsam.glsl"
#include "alt_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1, rgba16f) uniform writeonly image2D K;
layout(std430, binding = 1) readonly buffer Halb { GDaten dh; };
layout(std430, binding = 2) readonly buffer Daten { GDaten d; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 uv = gs_uv(vec2(g), dh);
    float U = uv.x, V = uv.y;
    float mv = d.p[2].x;

    float hwS = 0.44 - 0.12 * clamp((V - 0.05) / 0.4, 0.0, 1.0);
    float q = alt_quadrat(U / hwS) + alt_quadrat((V + 0.04) / 0.58);
    float knochen = 0.8 * exp(-q * q * q * q);
    for (int i = 0; i < 2; ++i) {
        vec2 E = i == 0 ? d.p[1].xy : d.p[1].zw;
        float su = (U - E.x) / 0.1, sv = (V - E.y) / 0.09;
        knochen -= 1.2 * exp(-alt_quadrat(su * su + sv * sv));
        knochen += 0.35 * exp(-(alt_quadrat((U - E.x) / 0.13) + alt_quadrat((V - E.y + 0.1) / 0.025)));
    }
    float nw = 0.02 + 0.3 * clamp(V - 0.03, 0.0, 0.15);
    knochen -= exp(-(alt_quadrat(alt_quadrat(U / nw)) + alt_quadrat(alt_quadrat((V - 0.11) / 0.06))));
    float zu = alt_quadrat(U / 0.16), zv = alt_quadrat((V - mv) / 0.05);
    float zaehne = exp(-(zu * zu * zu + zv * zv * zv));
    float luecken = pow(abs(sin(GS_PI * U / 0.032)), 0.3);
    knochen = knochen * (1.0 - zaehne) + zaehne * (0.35 + 0.65 * luecken);
    knochen -= 0.9 * zaehne * exp(-alt_quadrat((V - mv) / 0.008));
    for (int i = 0; i < 2; ++i) {
        float seite = i == 0 ? -1.0 : 1.0;
        knochen += 0.3 * exp(-(alt_quadrat((U - 0.27 * seite) / 0.09) + alt_quadrat((V - 0.03) / 0.045)));
        knochen -= 0.35 * exp(-(alt_quadrat((U - 0.24 * seite) / 0.07) + alt_quadrat((V - 0.24) / 0.09)));
    }

    // Flesh: the crop of "klein" area-averaged down to the half size.
    vec4 e = u.extra;
    vec2 hs = dh.box.zw;
    vec2 skala = e.zw / hs;
    vec2 a0 = vec2(g) * skala, a1 = min(a0 + skala, e.zw);
    vec3 summe = vec3(0.0);
    float gewicht = 0.0;
    for (int y = int(floor(a0.y)); float(y) < a1.y; ++y) {
        float oy = min(a1.y, float(y + 1)) - max(a0.y, float(y));
        if (oy <= 0.001) continue;
        for (int x = int(floor(a0.x)); float(x) < a1.x; ++x) {
            float ox = min(a1.x, float(x + 1)) - max(a0.x, float(x));
            if (ox <= 0.001) continue;
            summe += texelFetch(klein, ivec2(e.xy) + ivec2(x, y), 0).rgb * (ox * oy);
            gewicht += ox * oy;
        }
    }
    vec3 mittel = gewicht > 0.0 ? summe / gewicht : vec3(0.0);
    float fleisch = float(gs_grau8(roundEven(255.0 * mittel))) / 255.0;
    imageStore(K, g, vec4(clamp(knochen, 0.0, 1.0), fleisch, 0.0, 1.0));
}
