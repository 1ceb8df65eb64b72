// Watercolour: colour areas bleeding irregularly over their edges, dark
// pigment rims, lightened glazes, white paper in bright places, paper grain
// and granulation.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D flach;
layout(binding = 1) uniform sampler2D nass;
layout(binding = 2) uniform sampler2D kachel;
layout(binding = 3) uniform sampler2D rand;
layout(binding = 4) uniform sampler2D form;

void main() {
    float m = u.extra.x;
    float nasse = u.extra.y;
    float papier = u.extra.z;
    float granulation = u.extra.w;
    vec2 px = 1.0 / u.groesse;
    vec2 p = uv * u.groesse;

    vec4 o1 = kmKachel(kachel, p, 70.0 * m);
    vec4 o2 = kmKachel(kachel, p + 333.0, 22.0 * m);
    vec2 versatz = ((o1.xy - 0.5) * 1.4 + (o2.xy - 0.5) * 0.6) * (6.0 + 14.0 * nasse) * m * px;

    vec2 scharfOrt = uv + versatz * 0.5;
    vec3 scharf = lin(flach, scharfOrt).rgb;
    vec3 weich = lin(nass, uv + versatz).rgb;
    vec3 umher = lin(rand, uv + 0.7 * versatz).rgb;
    float lauf = saturate(0.6 + 0.35 * nasse + 0.5 * (o1.z - 0.5));
    vec3 farbton = mix(scharf, weich, lauf);

    vec2 dq = (2.5 + 1.5 * o2.w) * m * px;
    vec3 gx = lin(flach, scharfOrt + vec2(dq.x, 0.0)).rgb - lin(flach, scharfOrt - vec2(dq.x, 0.0)).rgb;
    vec3 gy = lin(flach, scharfOrt + vec2(0.0, dq.y)).rgb - lin(flach, scharfOrt - vec2(0.0, dq.y)).rgb;
    float saum = smoothstep(0.035, 0.16, sqrt(dot(gx, gx) + dot(gy, gy))) * (0.55 + 0.45 * o2.w);

    float akzent = smoothstep(0.03, 0.12, kmLuma(umher) - kmLuma(scharf));

    float lw = kmLuma(lin(form, uv + versatz).rgb);
    float zl = saturate(0.85 * mix(lw, kmLuma(farbton), 0.45) + 0.17);
    float weiss = smoothstep(0.56, 0.75, mix(lw, kmLuma(farbton), 0.5) + 0.12 * (o1.w - 0.5) + 0.05 * nasse);

    vec3 g = kmSaettigung(farbton, 1.65);
    g = saturate(g * zl / (kmLuma(g) + 0.02));
    g = mix(g, vec3(zl), 0.06);

    float pa = kmKachelFbm(kachel, p, papier * m);
    float gr = kmKachelFbm(kachel, p + 701.0, 3.5 * m);
    float cl = kmKachelFbm(kachel, p + 77.0, 45.0 * m);
    float dichte = 1.0 - weiss;
    float d = 1.0 + 1.4 * saum + 0.7 * akzent + 0.55 * granulation * (0.5 - gr) * dichte + 0.5 * (0.5 - pa) * dichte +
              0.45 * (cl - 0.5) * dichte;
    g = kmPigment(g, d);

    vec3 papierFarbe = vec3(0.975, 0.965, 0.93) * (0.965 + 0.05 * pa);
    farbe = vec4(clamp(mix(g, vec3(1.0), weiss) * papierFarbe, 0.01, 1.0), 1.0);
}
