// Realistic overdubbed tape: the old recording shows through where the drift
// field lies above the threshold, soft, greenish and with the carriers' beat.
// With nvhsEUE_ZEILEN defined the picture also goes into a row texture (a 1D
// array, one layer per row) for the playback, and the old frame is one: its
// rows are then read at their centres, along the row only. A fragment pass
// drawn with vhsFlaechig, written with imageStore.
#include "nvhsEKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
#ifdef nvhsEUE_ZEILEN
layout(binding = 1) uniform sampler1DArray alt;
#else
layout(binding = 1) uniform sampler2D alt;
#endif
layout(binding = 2) uniform sampler2D feld;
layout(binding = 3, rgba16f) uniform writeonly image2D aus;
#ifdef nvhsEUE_ZEILEN
layout(binding = 4, rgba16f) uniform writeonly image1DArray ausZ;
#endif
// Uniform blocks: one load for all pixels (a storage buffer is read pixel by pixel).
layout(std140, binding = 1) uniform Satz { vec4 p[1]; };
layout(std140, binding = 2) uniform Zeilen { vec4 zeilen[3 * 576]; };

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    float w = float(n.x), h = float(n.y);
    float Z = p[0].x, scroll = p[0].y, schwelle = p[0].z, t = p[0].w;
    vec2 pos = vec2(g) + 0.5;
    float zf = pos.y / h * Z;
    int L = clamp(int(zf), 0, int(Z) - 1);
    float e = zeilen[3 * L + 1].w;
    float m = clamp((lin(feld, vec2(pos.x / w, (zf + scroll) / (2.0 * Z))).r + e - schwelle) * 7.0, 0.0, 1.0);
    float a = 0.12 + 0.68 * m;
    float ax = pos.x - 0.006 * w - sin(0.05 * zf + 0.9 * t) * 0.002 * w;
    vec3 o = vec3(0.0);
#ifdef nvhsEUE_ZEILEN
    for (int i = -2; i <= 2; ++i) o += textureLod(alt, vec2((ax + float(i) * w / 300.0) / w, float(g.y)), 0.0).rgb;
#else
    for (int i = -2; i <= 2; ++i) o += lin(alt, vec2((ax + float(i) * w / 300.0) / w, pos.y / h)).rgb;
#endif
    o /= 5.0;
    float grau = dot(o, vec3(0.299, 0.587, 0.114));
    o = 0.25 * o + 0.75 * grau * vec3(0.85, 1.0, 0.8);
    vec3 r = lin(ein, pos / vec2(w, h)).rgb * (1.0 - a) + o * a;
    r += 0.035 * a * sin(6.283185307179586 * (pos.x / (0.0042 * w) + zf / 2.7) + 1.9 * t);
    imageStore(aus, g, vec4(r, 1.0));
#ifdef nvhsEUE_ZEILEN
    imageStore(ausZ, g, vec4(r, 1.0));
#endif
}
