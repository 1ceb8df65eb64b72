// The oil painting: five soft tones, the relief lit from the upper left
// with a highlight, and a faint canvas weave.
#include "kmKopf.glsl"
layout(binding = 0) uniform sampler2D gemalt;
layout(binding = 1) uniform sampler2D hoehe;

void main() {
    float relief = u.extra.x;
    float s = max(u.extra.y, 0.25);
    vec2 px = 1.0 / u.groesse;
    vec3 c = lin(gemalt, uv).rgb;
    float hl = nah(hoehe, uv - vec2(px.x, 0.0)).r;
    float hr = nah(hoehe, uv + vec2(px.x, 0.0)).r;
    float ho = nah(hoehe, uv - vec2(0.0, px.y)).r;
    float hu = nah(hoehe, uv + vec2(0.0, px.y)).r;

    float k = relief * 2.4 / s;
    vec3 nr = normalize(vec3((hl - hr) * k, (ho - hu) * k, 1.0));
    vec3 licht = normalize(vec3(-0.5, -0.6, 0.65));
    float diffus = dot(nr, licht) - licht.z;
    vec3 h = normalize(licht + vec3(0.0, 0.0, 1.0));
    float glanz = max(pow(saturate(dot(nr, h)), 30.0) - pow(h.z, 30.0), 0.0);

    vec2 q = uv * u.groesse / s;
    float gewebe = sin(2.1 * q.x) * sin(2.1 * q.y) * 0.5 + 0.5;

    float f = lin(hoehe, uv).g;
    float lum = kmLuma(c);
    float v = 5.0 * lum + 0.5 * (f - 0.5);
    float ton = (floor(v) + smoothstep(0.25, 0.75, fract(v))) / 5.0;
    c *= mix(1.0, (ton + 0.02) / (lum + 0.02), 0.85);
    c *= 1.0 + 0.16 * (f - 0.5);

    vec3 o = c * clamp(1.0 + 0.9 * diffus, 0.55, 1.45) + 0.35 * relief * glanz;
    o *= 1.0 - 0.05 * gewebe;
    o = kmSaettigung(o, 1.3);
    farbe = vec4(clamp(o, 0.004, 1.0), 1.0);
}
