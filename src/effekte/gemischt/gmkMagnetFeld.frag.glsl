// Contour laboratory, magnet: a push along the distance field's slope that
// pulses outwards with time (extra.x = frame) and fades within a few tens
// of cells, stronger where the contrast is high; drawn.
#include "gmKopf.glsl"
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D abstand;
layout(binding = 1) uniform sampler2D kontrast;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    float d = texelFetch(abstand, p, 0).r;
    float c = texelFetch(kontrast, p, 0).r;
    vec2 s = gmkSobel3(abstand, p, gmOhneDeckel);
    float laenge = sqrt(s.x * s.x + s.y * s.y) + 0.0001;
    float kraft = exp(-d / 9.0) * (2.0 + 14.0 * c);
    float puls = sin(0.22 * d - 0.12 * u.extra.x);
    farbe = vec4(s / laenge * kraft * puls, 0.0, 0.0);
}
