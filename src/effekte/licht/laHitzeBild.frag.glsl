// The picture seen through the shimmer field: displaced, streak-blurred
// where the field is strong, darker where the field spreads the light and
// brighter where it focuses it.
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D feld;

void main() {
    vec2 px = 1.0 / max(u.groesse, vec2(1.0));
    vec3 f = lin(feld, uv).xyz;
    vec2 q = uv + f.xy;
    vec3 c = laLinear(lin(eingang, q).rgb);
    float b = clamp(0.6 * f.z, 0.0, 1.5);
    vec3 mittel = 0.25 * (laLinear(lin(eingang, q + vec2(1.5 * b * px.x, 0.0)).rgb) +
                          laLinear(lin(eingang, q - vec2(1.5 * b * px.x, 0.0)).rgb) +
                          laLinear(lin(eingang, q + vec2(0.0, 1.5 * b * px.y)).rgb) +
                          laLinear(lin(eingang, q - vec2(0.0, 1.5 * b * px.y)).rgb));
    c = mix(c, mittel, min(0.5 * b, 0.6));
    // Divergence of the displacement (uv per uv) over +-4 pixels.
    vec2 d4 = 4.0 * px;
    float div = (lin(feld, uv + vec2(d4.x, 0.0)).x - lin(feld, uv - vec2(d4.x, 0.0)).x) / (2.0 * d4.x) +
                (lin(feld, uv + vec2(0.0, d4.y)).y - lin(feld, uv - vec2(0.0, d4.y)).y) / (2.0 * d4.y);
    c *= 1.0 - clamp(0.5 * div, -0.12, 0.12);
    farbe = vec4(laSRGB(laSchulter(c)), 1.0);
}
