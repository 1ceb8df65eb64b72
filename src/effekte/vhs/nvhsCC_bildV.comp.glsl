// Camcorder: focus blur down (only while the focus is soft). Lanes run
// along the rows, runs down the columns.
// The group size comes first: the shared blur code reads it.
layout(local_size_x = 64, local_size_y = 1) in;
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba32f) uniform writeonly image2D aus;

void main() {
    ivec2 n = imageSize(aus);
    ivec2 e = ivec2(gl_GlobalInvocationID.x, gl_GlobalInvocationID.y * NVHSCC_K);
    bool innen = imGitter(ivec2(gl_GlobalInvocationID.xy)) && e.x < n.x && e.y < n.y;
    vec3 s[NVHSCC_K];
    float G;
    nvhsCC_gaussK(ein, e, n, ivec2(0, 1), p[0].x, int(p[0].y), NvhsCC_lesen(0, false, 1.0, 1.0), s, G);
    if (!innen) return;
    for (int k = 0; k < NVHSCC_K; ++k)
        if (e.y + k < n.y) imageStore(aus, e + ivec2(0, k), vec4(s[k] / G, 1.0));
}
