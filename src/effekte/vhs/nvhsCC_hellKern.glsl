// Camcorder: the highlights above 190, blurred across. The entry that pulls
// this in sets nvhsCC_ausBand: while the focus is sharp the input is the
// band itself and the picture is made on the fly (a program of its own, so
// no read pays for the other case).
// The group size comes first: the shared blur code reads it.
layout(local_size_x = 16, local_size_y = 4) in;
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba32f) uniform writeonly image2D aus;

void main() {
    ivec2 n = imageSize(aus);
    ivec2 e = ivec2(gl_GlobalInvocationID.x * NVHSCC_K, gl_GlobalInvocationID.y);
    bool innen = imGitter(ivec2(gl_GlobalInvocationID.xy)) && e.x < n.x && e.y < n.y;
    NvhsCC_lesen l = NvhsCC_lesen(nvhsCC_ausBand ? 2 : 0, true, nvhsCC_g(0, p[0].x), gewinn);
    vec3 s[NVHSCC_K];
    float G;
    nvhsCC_gaussK(ein, e, n, ivec2(1, 0), p[0].z, int(p[0].w), l, s, G);
    if (!innen) return;
    for (int k = 0; k < NVHSCC_K; ++k)
        if (e.x + k < n.x) imageStore(aus, e + ivec2(k, 0), vec4(s[k] / G, 1.0));
}
