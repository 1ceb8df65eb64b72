// Realistic camcorder: odd lines from the previous frame (interlaced fields),
// bloom and column smear added, back to gamma, the display recorded on top.
// The entry sets nvhsECC_genau: at a size where every centre read lands on
// the centre, the full-size pictures are read as texels (a linear read with
// weights 0 returns the texel; the pictures hold no -0, the display is 8-bit).
// nvhsECC_nurVorher: every line of the picture is an odd one and a previous
// frame exists, so only the previous frame is read (a choice per pixel would
// still pay for both reads). With nvhsECC_ZEILEN defined the picture also
// goes into a row texture (a 1D array, one layer per row) for the playback.
// A fragment pass drawn with vhsFlaechig, written with imageStore.
#include "nvhsECCKopf.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D vorher;
layout(binding = 2) uniform sampler2D hell;
layout(binding = 3) uniform sampler2D schmier;
layout(binding = 4) uniform sampler2D anzeige;
layout(binding = 5, rgba16f) uniform writeonly image2D aus;
#ifdef nvhsECC_ZEILEN
layout(binding = 6, rgba16f) uniform writeonly image1DArray ausZ;
#endif

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec2 uv = (vec2(g) + 0.5) / vec2(n);
    int L = int(uv.y * p[2].x);
    bool alt = (L & 1) == 1 && p[2].y > 0.5;
    vec3 c = nvhsECC_nurVorher ? texelFetch(vorher, g, 0).rgb
             : nvhsECC_genau   ? (alt ? texelFetch(vorher, g, 0).rgb : texelFetch(bild, g, 0).rgb)
                               : (alt ? lin(vorher, uv).rgb : lin(bild, uv).rgb);
    c += lin(hell, uv).rgb * 1.4 + lin(schmier, vec2(uv.x, 0.5)).r * vec3(0.9, 0.9, 1.0) * 0.6;
    c = nvhsE_gamma(c);
    vec4 o = nvhsECC_genau ? texelFetch(anzeige, g, 0) : lin(anzeige, uv);
    vec4 e = vec4(c * (1.0 - o.a) + o.rgb, 1.0);
    imageStore(aus, g, e);
#ifdef nvhsECC_ZEILEN
    imageStore(ausZ, g, e);
#endif
}
