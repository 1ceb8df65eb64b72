// Non-maximum suppression and the thresholds 100 and 200: 1 strong,
// 0.5 candidate, 0 none. Magnitudes outside the picture count as 0.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D grad;
layout(binding = 1, r8) uniform writeonly image2D karte;

int M(ivec2 q) {
    ivec2 n = textureSize(grad, 0);
    if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, n))) return 0;
    return int(texelFetch(grad, q, 0).r);
}

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 gr = texelFetch(grad, p, 0).rg;
    int b = int(gr.r);
    int r = int(gr.g);
    float v = 0.0;
    if (b > 100) {
        bool maximum;
        if (r == 0) {
            maximum = b > M(p + ivec2(-1, 0)) && b >= M(p + ivec2(1, 0));
        } else if (r == 1) {
            maximum = b > M(p + ivec2(0, -1)) && b >= M(p + ivec2(0, 1));
        } else {
            int s = r == 3 ? -1 : 1;
            maximum = b > M(p + ivec2(-s, -1)) && b > M(p + ivec2(s, 1));
        }
        if (maximum) v = b > 200 ? 1.0 : 0.5;
    }
    imageStore(karte, p, vec4(v));
}
