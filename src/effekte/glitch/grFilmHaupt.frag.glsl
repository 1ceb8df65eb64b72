// The aged picture: jitter and jump, sepia with breathing contrast, coarse
// grain, exposure with vignette and a faint row and column pattern, then
// scratches and dust.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D detail;
layout(binding = 1) uniform sampler2D mittel;
layout(binding = 2) uniform sampler2D korn;    // grFilmKorn
layout(binding = 3) uniform sampler2D knoten;  // grFilmKnotenFeld

// The quarter-size exposure grid resized linearly to q.
float grFilmBelichtung(ivec2 q, vec2 g) {
    ivec2 kg = textureSize(knoten, 0);
    vec2 f = clamp((vec2(q) + 0.5) * vec2(kg) / g - 0.5, vec2(0.0), vec2(kg - 1));
    ivec2 a = ivec2(floor(f));
    ivec2 b = min(a + 1, kg - 1);
    vec2 t = f - vec2(a);
    float oben = mix(texelFetch(knoten, a, 0).r, texelFetch(knoten, ivec2(b.x, a.y), 0).r, t.x);
    float unten = mix(texelFetch(knoten, ivec2(a.x, b.y), 0).r, texelFetch(knoten, b, 0).r, t.x);
    return mix(oben, unten, t.y);
}

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 g = d[0].xy;
    uint saat = uint(d[0].w);
    ivec2 q = p - ivec2(d[3].xy);
    if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(vec2(q), g))) {
        farbe = grAus(vec3(0.0));
        return;
    }
    float k = d[1].x;
    float m = texelFetch(mittel, ivec2(0), 0).r;
    float v = min(roundEven(abs(grGrau(grLies(detail, q)) * k + m * (1.0 - k))), 255.0);
    vec3 c = min(vec3(v + 60.0, v + 40.0, v + 20.0), vec3(255.0));

    const float w[3] = float[3](0.25, 0.5, 0.25);
    float nz = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) nz += texelFetch(korn, q + ivec2(i + 1, j + 1), 0).r * w[j + 1] * w[i + 1];
    c = clamp(c + trunc(nz / 0.375 * d[1].y), 0.0, 255.0);
    c = floor(clamp(c * grFilmBelichtung(q, g), 0.0, 255.0));

    int kratzer = int(d[3].z);
    for (int i = 0; i < kratzer; ++i) {
        vec4 a = d[4 + 2 * i];
        vec4 b = d[5 + 2 * i];
        if (float(q.x) >= a.x && float(q.x) < a.x + a.y && float(q.y) >= a.z && float(q.y) < a.w)
            c = vec3(grZufall(uvec3(uint(q.x), uint(q.y), saat + uint(i) + 1u)) < b.z ? b.x : b.y);
    }
    int flecken = int(d[3].w);
    for (int j = 0; j < flecken; ++j) {
        vec4 s = d[4 + 2 * kratzer + j];
        vec2 a = vec2(q) - s.xy;
        if (dot(a, a) <= s.z * s.z) c = vec3(s.w);
    }
    farbe = grAus(c);
}
