// 3 x 3 Sobel with the border pixel repeated: (L1 magnitude, direction 0...3)
// in integer arithmetic, the direction by OpenCV's tan 22.5 / tan 67.5 test.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D grauBild;
layout(binding = 1, rg16f) uniform writeonly image2D grad;

int g(ivec2 q) {
    ivec2 n = textureSize(grauBild, 0);
    return int(texelFetch(grauBild, clamp(q, ivec2(0), n - 1), 0).r);
}

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    int a = g(p + ivec2(-1, -1)), b = g(p + ivec2(0, -1)), c = g(p + ivec2(1, -1));
    int d = g(p + ivec2(-1, 0)), f = g(p + ivec2(1, 0));
    int k = g(p + ivec2(-1, 1)), l = g(p + ivec2(0, 1)), m = g(p + ivec2(1, 1));
    int dx = (c + 2 * f + m) - (a + 2 * d + k);
    int dy = (k + 2 * l + m) - (a + 2 * b + c);
    int ax = abs(dx);
    int yy = abs(dy) << 15;
    int t = ax * 13573;
    int r;
    if (yy < t)
        r = 0;
    else if (yy > t + (ax << 16))
        r = 1;
    else
        r = ((dx ^ dy) < 0) ? 3 : 2;
    imageStore(grad, p, vec4(float(ax + abs(dy)), float(r), 0.0, 0.0));
}
