// Copied cassette, first pass: the narrow plane stretched back and blurred
// (5 x 3 Gaussian), 38 percent grey and 3 levels darker, a ghost of the
// previous frame. Each group stretches its tile with the blur's margin once
// into shared memory and blurs it across, then down (whole numbers times
// whole weights: the sums are exact in any order).
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D vorher;
layout(binding = 2, rgba8) uniform writeonly image2D aktuell;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

shared vec3 kachel[18][20];
shared vec3 quer[18][16];

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 l = ivec2(gl_LocalInvocationID.xy);
    ivec2 n = imageSize(aktuell);
    int w = n.x, h = n.y;
    ivec2 basis = ivec2(gl_WorkGroupID.xy) * 16;
    for (int i = l.y * 16 + l.x; i < 18 * 20; i += 256) {
        int tx = i % 20, ty = i / 20;
        kachel[ty][tx] = nvhs_linX(klein, nvhs_r101(basis.x + tx - 2, w), nvhs_r101(basis.y + ty - 1, h), w);
    }
    barrier();
    // Tile cell (ty, tx) holds the unreflected neighbour's reflected value.
    for (int i = l.y * 16 + l.x; i < 18 * 16; i += 256) {
        int tx = i % 16, ty = i / 16;
        quer[ty][tx] = kachel[ty][tx] + 4.0 * kachel[ty][tx + 1] + 6.0 * kachel[ty][tx + 2] +
                       4.0 * kachel[ty][tx + 3] + kachel[ty][tx + 4];
    }
    barrier();
    if (!imGitter(g) || g.x >= w || g.y >= h) return;
    int x = g.x, y = g.y;
    vec3 s = quer[l.y][l.x] + 2.0 * quer[l.y + 1][l.x] + quer[l.y + 2][l.x];
    vec3 b = nvhs_u8(s / 64.0);
    float gr = nvhs_u8(dot(b, vec3(0.299, 0.587, 0.114)));
    vec3 r = nvhs_u8(b * 0.62 + gr * 0.38 - 3.0);
    if (p[0].x > 0.5) r = nvhs_u8(r * 0.82 + nvhs_lies(vorher, nvhs_mod(x - int(p[0].y), w), y) * 0.18);
    nvhs_schreib(aktuell, g, r);
}
