// Mouldy tape: the frame's mask slice blurred across. Each invocation
// takes a run of NVHSVM_K pixels along the row and slides a window over
// the taps (each texel read once per run, each weight once per group); every
// pixel still adds its taps in the order -r...r.
// The group size comes first: the shared blur code reads it.
layout(local_size_x = 16, local_size_y = 4) in;
#include "nvhsKopf.glsl"
#include "nvhsVM_kopf.glsl"
layout(binding = 0) uniform sampler2DArray roh;
layout(binding = 1, r32f) uniform writeonly image2D aus;

void main() {
    ivec2 n = imageSize(aus);
    ivec2 e = ivec2(gl_GlobalInvocationID.x * NVHSVM_K, gl_GlobalInvocationID.y);
    bool innen = imGitter(ivec2(gl_GlobalInvocationID.xy)) && e.x < n.x && e.y < n.y;
    int lage = int(p[0].x), r = int(p[0].z);
    float sigma = p[0].y, G = 0.0;
    nvhsVM_gewichte(sigma, r);
    if (!innen) return;
    vec4 b = bereich[e.y];
    if (float(e.x + NVHSVM_K - 1) < b.x || float(e.x) > b.y) {
        for (int k = 0; k < NVHSVM_K; ++k)
            if (e.x + k < n.x) imageStore(aus, e + ivec2(k, 0), vec4(0.0, 0.0, 0.0, 1.0));
        return;
    }
    float s[NVHSVM_K], w[NVHSVM_K];
    for (int k = 0; k < NVHSVM_K; ++k) s[k] = 0.0;
    for (int k = 0; k < NVHSVM_K - 1; ++k) w[k] = texelFetch(roh, ivec3(nvhs_r101(e.x + k - r, n.x), e.y, lage), 0).r;
    for (int i = -r; i <= r; ++i) {
        w[NVHSVM_K - 1] = texelFetch(roh, ivec3(nvhs_r101(e.x + i + NVHSVM_K - 1, n.x), e.y, lage), 0).r;
        float g = nvhsVM_gew[i + r];
        for (int k = 0; k < NVHSVM_K; ++k) s[k] += w[k] * g;
        G += g;
        for (int k = 0; k < NVHSVM_K - 1; ++k) w[k] = w[k + 1];
    }
    for (int k = 0; k < NVHSVM_K; ++k)
        if (e.x + k < n.x) imageStore(aus, e + ivec2(k, 0), vec4(s[k] / G, 0.0, 0.0, 1.0));
}
