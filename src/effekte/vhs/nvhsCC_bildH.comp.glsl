// Camcorder: the band times the exposure gain, focus blur across (only
// while the focus is soft). Runs lie along the rows.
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
    vec3 s[NVHSCC_K];
    float G;
    nvhsCC_gaussK(ein, e, n, ivec2(1, 0), p[0].x, int(p[0].y), NvhsCC_lesen(1, false, 1.0, 1.0), s, G);
    if (!innen) return;
    for (int k = 0; k < NVHSCC_K; ++k)
        if (e.x + k < n.x) imageStore(aus, e + ivec2(k, 0), vec4(s[k] / G * gewinn, 1.0));
}
