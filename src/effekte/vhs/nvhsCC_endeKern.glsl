// Camcorder: bloom from the highlights blurred down, warm cast, grain,
// display. The entry that pulls this in sets nvhsCC_ausBand: while the
// focus is sharp `bild` is the band itself (a program of its own).
// The group size comes first: the shared blur code reads it.
layout(local_size_x = 64, local_size_y = 1) in;
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D hell;
layout(binding = 2) uniform sampler2D osd;
layout(binding = 3, rgba8) uniform writeonly image2D aus;

void main() {
    ivec2 n = imageSize(aus);
    ivec2 e = ivec2(gl_GlobalInvocationID.x, gl_GlobalInvocationID.y * NVHSCC_K);
    bool innen = imGitter(ivec2(gl_GlobalInvocationID.xy)) && e.x < n.x && e.y < n.y;
    uint t = uint(p[1].x), k0 = uint(p[1].y) * 64u;
    NvhsCC_lesen l = NvhsCC_lesen(nvhsCC_ausBand ? 2 : 0, false, nvhsCC_g(0, p[0].x), gewinn);
    vec3 s[NVHSCC_K];
    float G;
    nvhsCC_gaussK(hell, e, n, ivec2(0, 1), p[0].z, int(p[0].w), NvhsCC_lesen(0, false, 1.0, 1.0), s, G);
    if (!innen) return;
    for (int k = 0; k < NVHSCC_K; ++k) {
        ivec2 g = e + ivec2(0, k);
        if (g.y >= n.y) continue;
        vec3 v = (nvhsCC_texel(bild, g, l) + s[k] / G * 1.4) * vec3(1.07, 1.0, 0.88);
        v = floor(clamp(v, 0.0, 255.0));
        v = clamp(v + nvhs_ganz(-5, 5, uint(g.x), uint(g.y), t, k0 + 80u), 0.0, 255.0);
        nvhs_schreib(aus, g, nvhs_osd(v, osd, g));
    }
}
