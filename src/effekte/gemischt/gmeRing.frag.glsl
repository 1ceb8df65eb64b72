// Klang-Beben, the spectrum ring: a line along the closed polygon of 64
// corners, full within 1 pixel and fading out at 2. Record: colour (0..255),
// inner and outer radius, then the corners x0, y0, ..., x63, y63.
// extra.x: the ring's turn in radians (corner k lies at turn + 2 pi k / 64).
#include "gmKopf.glsl"
layout(std430, binding = 1) readonly buffer Ring { float r[]; };

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 d = p - u.groesse / 2.0;
    float abstand = length(d);
    bool band = abstand >= r[3] - 4.0 && abstand <= r[4] + 4.0;
    // Truncation moves a corner by less than 1.5 pixels from its exact
    // place, so a segment within 2 pixels of p starts in a wedge no more than
    // asin(3.5 / abstand) away from p's angle: only those few segments (one
    // more on each side for rounding) can decide the distance below 2, and
    // farther ones give no coverage either way. Near the centre all count.
    // A loop without passes costs nothing where no pixel of a block is in
    // the band; a branch would not spare it on a CPU driver.
    const float keil = 6.2831853 / 64.0;
    float j = gmMod(atan2S(d.y, d.x) - u.extra.x, 6.2831853) / keil;
    float halb = (abstand > 3.5 ? asin(min(3.5 / abstand, 1.0)) : 3.2) / keil + 1.0;
    int erster = int(floor(j - halb));
    int anzahl = band ? min(64, int(floor(j + halb)) - erster + 1) : 0;
    float best = 3.0e38;
    for (int k = 0; k < anzahl; ++k) {
        int i = (erster + k) & 63;
        int n = (i + 1) & 63;
        vec2 a = vec2(r[5 + 2 * i], r[6 + 2 * i]);
        vec2 b = vec2(r[5 + 2 * n], r[6 + 2 * n]);
        vec2 ab = b - a;
        float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 0.000001), 0.0, 1.0);
        best = min(best, length(p - (a + ab * t)));
    }
    float deckung = clamp(2.0 - best, 0.0, 1.0);
    farbe = vec4(rundeWeg(vec3(r[0], r[1], r[2]) * deckung) / 255.0, 1.0);
}
