// Klang-Beben, the ring's glow: one direction (extra.xy) of a separable
// Gaussian with sigma 5 (31 taps, BORDER_REFLECT_101); rounded to 8-bit
// levels when extra.z > 0.5. The ring record (buffer 1) gives the band the
// ring can light at all.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(std430, binding = 1) readonly buffer Ring { float r[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    // The ring is black beyond 4 pixels outside its radii, and each of the
    // two passes reaches 15 pixels farther: beyond that every tap is 0. A
    // loop without passes costs nothing where a whole block lies outside.
    float abstand = length(vec2(p) - u.groesse / 2.0);
    bool band = abstand >= r[3] - 36.0 && abstand <= r[4] + 36.0;
    vec4 mittel = vec4(0.0);
    for (int einmal = band ? 1 : 0; einmal > 0; --einmal) mittel = gmGauss(quelle, p, ivec2(u.extra.xy), 15, 50.0);
    farbe = u.extra.z > 0.5 ? rundeWeg(255.0 * mittel) / 255.0 : mittel;
}
