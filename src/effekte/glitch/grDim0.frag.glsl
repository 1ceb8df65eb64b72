// Reality corruption: row offsets, shifted bands, channel offsets, pixel boxes, noise.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
// The bands shift each channel's read position in one loop (bands from the
// last to the first add their shifts); red and green first take their offsets.
vec3 stufe1(ivec2 q, ivec2 n) {
    bool an = d[0].y > 0.5;
    ivec3 xs = an ? ivec3(grMod(q.x - int(d[0].z), n.x), q.x, q.x) : ivec3(q.x);
    ivec3 ys = an ? ivec3(q.y, grMod(q.y - int(d[0].w), n.y), q.y) : ivec3(q.y);
    int zahl = int(d[0].x);
    for (int i = zahl - 1; i >= 0; --i) {
        vec4 b = d[2 + i];
        vec3 y = vec3(ys);
        bvec3 drin = bvec3(uvec3(greaterThanEqual(y, vec3(b.x))) & uvec3(lessThan(y, vec3(b.x + b.y))));
        int sh = int(b.z);
        ivec3 v = ivec3(grMod(xs.x - sh, n.x), grMod(xs.y - sh, n.x), grMod(xs.z - sh, n.x));
        xs = ivec3(mix(vec3(xs), vec3(v), drin));
    }
    return vec3(grLies(quelle, ivec2(xs.x, ys.x)).r, grLies(quelle, ivec2(xs.y, ys.y)).g,
                grLies(quelle, ivec2(xs.z, ys.z)).b);
}
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(quelle, 0);
    ivec2 q = p;
    if (d[1].y > 0.5) q.x = grMod(q.x - int(d[23 + p.y / 4][p.y % 4]), n.x);
    int kisten = int(d[1].x);
    int gefunden = -1;
    for (int k = 0; k < kisten; ++k) {
        vec4 r = d[13 + 2 * k];
        if (float(q.x) >= r.x && float(q.x) < r.x + r.z && float(q.y) >= r.y && float(q.y) < r.y + r.w) gefunden = k;
    }
    // Inside a box four cell samples are mixed, else the one pixel; one call site keeps the kernel small.
    ivec4 r = gefunden >= 0 ? ivec4(d[13 + 2 * gefunden]) : ivec4(0, 0, 1, 1);
    int s = gefunden >= 0 ? int(d[14 + 2 * gefunden].x) : 1;
    ivec2 g = r.zw;
    vec2 t = grPixelQuelle(q - r.xy, g, max(ivec2(1), g / max(s, 1)));
    vec2 f = floor(t);
    vec2 a = t - f;
    int anzahl = gefunden >= 0 ? 4 : 1;
    vec3 c4[4];
    for (int k = 0; k < anzahl; ++k) {
        ivec2 o = gefunden >= 0 ? r.xy + clamp(ivec2(f) + ivec2(k & 1, k >> 1), ivec2(0), g - 1) : q;
        c4[k] = stufe1(o, n);
    }
    vec3 c = gefunden >= 0 ? rundeWeg(mix(mix(c4[0], c4[1], a.x), mix(c4[2], c4[3], a.x), a.y)) : c4[0];
    int saat = int(d[1].w);
    vec3 g3 = vec3(grDimGauss(p.x, p.y, saat), grDimGauss(p.x, p.y, saat + 1), grDimGauss(p.x, p.y, saat + 2));
    farbe = grAus(floor(clamp(c + g3 * d[1].z, 0.0, 255.0)));
}
