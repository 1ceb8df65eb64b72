// Klang-Beben, the quake: the picture through the inverse affine map of the
// record (a, b, c, d, tx, ty), as warpAffine samples it, with red taken
// `split` pixels to the left and blue as far to the right.
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(std430, binding = 1) readonly buffer Beben { float r[]; };

vec3 verzerrt(vec2 q) {
    vec2 quelle = vec2(r[0] * q.x + r[1] * q.y + r[4], r[2] * q.x + r[3] * q.y + r[5]);
    return rundeWeg(255.0 * gmRemap(eingang, quelle).rgb);
}

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    float w = float(textureSize(eingang, 0).x);
    float split = r[6];
    vec3 c = verzerrt(p);
    if (split != 0.0) {
        c.r = verzerrt(vec2(clamp(p.x - split, 0.0, w - 1.0), p.y)).r;
        c.b = verzerrt(vec2(clamp(p.x + split, 0.0, w - 1.0), p.y)).b;
    }
    farbe = vec4(c / 255.0, 1.0);
}
