// Contour laboratory, magnet: the picture moved by the field (its values are
// frame-pixel offsets) and, while a drag vector is held (extra = x, y, dx,
// dy as shares of the frame), pushed around the drag position, more where
// the contrast is high.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D feld;
layout(binding = 2) uniform sampler2D kontrast;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    vec2 groesse = vec2(u.groesse);
    vec2 verh = vec2(textureSize(feld, 0)) / groesse;
    vec2 f = gmLinear(feld, p, verh).xy;
    // A loop that runs only while a drag is held (cheaper than a branch on a CPU driver).
    for (int k = (u.extra.z != 0.0 || u.extra.w != 0.0) ? 1 : 0; k > 0; --k) {
        float radius = max(12.0, 0.18 * min(groesse.x, groesse.y));
        vec2 d = p - u.extra.xy * groesse;
        float einfluss = exp(-dot(d, d) / (2.0 * radius * radius)) *
                         (0.45 + 0.55 * clamp(2.0 * gmLinear(kontrast, p, verh).r, 0.0, 1.0));
        f -= u.extra.zw * groesse * einfluss;
    }
    farbe = vec4(gmRemap(eingang, p + f).rgb, 1.0);
}
