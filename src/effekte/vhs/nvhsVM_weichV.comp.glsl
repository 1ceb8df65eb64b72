// Mouldy tape: blurred down, strengthened, never below 0.6 of the raw mask.
// Runs of NVHSVM_K pixels down a column per invocation, as across.
// The group size comes first: the shared blur code reads it.
layout(local_size_x = 64, local_size_y = 1) in;
#include "nvhsKopf.glsl"
#include "nvhsVM_kopf.glsl"
layout(binding = 0) uniform sampler2D a;
layout(binding = 1) uniform sampler2DArray roh;
layout(binding = 2, r32f) uniform writeonly image2D aus;

void main() {
    ivec2 n = imageSize(aus);
    ivec2 e = ivec2(gl_GlobalInvocationID.x, gl_GlobalInvocationID.y * NVHSVM_K);
    bool innen = imGitter(ivec2(gl_GlobalInvocationID.xy)) && e.x < n.x && e.y < n.y;
    int lage = int(p[0].x), r = int(p[0].z);
    float sigma = p[0].y, G = 0.0;
    nvhsVM_gewichte(sigma, r);
    if (!innen) return;
    vec4 b = bereich[e.y];
    if (float(e.x) < b.z || float(e.x) > b.w) {
        for (int k = 0; k < NVHSVM_K; ++k)
            if (e.y + k < n.y) imageStore(aus, e + ivec2(0, k), vec4(0.0, 0.0, 0.0, 1.0));
        return;
    }
    float s[NVHSVM_K], w[NVHSVM_K];
    for (int k = 0; k < NVHSVM_K; ++k) s[k] = 0.0;
    for (int k = 0; k < NVHSVM_K - 1; ++k) w[k] = texelFetch(a, ivec2(e.x, nvhs_r101(e.y + k - r, n.y)), 0).r;
    for (int i = -r; i <= r; ++i) {
        w[NVHSVM_K - 1] = texelFetch(a, ivec2(e.x, nvhs_r101(e.y + i + NVHSVM_K - 1, n.y)), 0).r;
        float g = nvhsVM_gew[i + r];
        for (int k = 0; k < NVHSVM_K; ++k) s[k] += w[k] * g;
        G += g;
        for (int k = 0; k < NVHSVM_K - 1; ++k) w[k] = w[k + 1];
    }
    for (int k = 0; k < NVHSVM_K; ++k) {
        ivec2 q = e + ivec2(0, k);
        if (q.y >= n.y) continue;
        float m = clamp(max(s[k] / G * 1.1, texelFetch(roh, ivec3(q, lage), 0).r * 0.6), 0.0, 1.0);
        imageStore(aus, q, vec4(m, 0.0, 0.0, 1.0));
    }
}
