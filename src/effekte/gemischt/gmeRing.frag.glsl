// Klang-Beben, the spectrum ring: a line along the closed polygon of 64
// corners, full within 1 pixel and fading out at 2. Record: colour (0..255),
// inner and outer radius, then the corners x0, y0, ..., x63, y63.
layout(std430, binding = 1) readonly buffer Ring { float r[]; };

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    float abstand = length(p - u.groesse / 2.0);
    if (abstand < r[3] - 4.0 || abstand > r[4] + 4.0) {
        farbe = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float best = 3.0e38;
    for (int i = 0; i < 64; ++i) {
        int j = (i + 1) % 64;
        vec2 a = vec2(r[5 + 2 * i], r[6 + 2 * i]);
        vec2 b = vec2(r[5 + 2 * j], r[6 + 2 * j]);
        vec2 ab = b - a;
        float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 0.000001), 0.0, 1.0);
        best = min(best, length(p - (a + ab * t)));
    }
    float deckung = clamp(2.0 - best, 0.0, 1.0);
    farbe = vec4(rundeWeg(vec3(r[0], r[1], r[2]) * deckung) / 255.0, 1.0);
}
