// Tape jam: stretch and wave (bilinear, mirrored borders), colour wobble,
// white crease lines.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x, h = n.y;
    float t = p[0].x, a = p[0].y, dehn = p[0].z;
    float fy = float(y);
    float wy = sin(fy * (0.035 + 0.02 * a) + t) * float(h) * 0.05 * a;
    float wx = (sin(fy * 0.11 - 1.7 * t) + 0.6 * sin(fy * 0.023 + 0.5 * t)) * float(w) * 0.03 * a;
    float mx = float(x) * dehn + wx, my = fy + wy;
    float ix = floor(mx), iy = floor(my);
    float ax = mx - ix, ay = my - iy;
    int c0 = nvhs_refl(int(ix), w), c1 = nvhs_refl(int(ix) + 1, w);
    int r0 = nvhs_refl(int(iy), h), r1 = nvhs_refl(int(iy) + 1, h);
    vec3 c = nvhs_u8(mix(mix(nvhs_lies(ein, c0, r0), nvhs_lies(ein, c1, r0), ax),
                         mix(nvhs_lies(ein, c0, r1), nvhs_lies(ein, c1, r1), ax), ay));
    vec3 q = nvhs_u8(nvhs_ycc(c));
    float wi = sin(fy * 0.05 + 1.3 * t) * 0.9 * a;
    float cr = q.y - 128.0, cb = q.z - 128.0;
    float cr2 = cr * cos(wi) - cb * sin(wi), cb2 = cr * sin(wi) + cb * cos(wi);
    vec3 r = nvhs_u8(nvhs_rgb(floor(clamp(vec3(q.x, 128.0 + cr2, 128.0 + cb2), 0.0, 255.0))));
    int anz = int(p[1].y);
    for (int i = 0; i < anz; ++i) {
        vec4 f = p[2 + i];
        if (y == int(f.x) && x >= int(f.y) && x < int(f.z)) r = vec3(230.0);
    }
    nvhs_schreib(aus, g, r);
}
