// Contour laboratory: 5 x 5 binomial blur of 8-bit values, drawn (weights
// 1 4 6 4 1 each way over 256, reflected borders, rounded half up: OpenCV's
// exact GaussianBlur with sigma 0 on 8-bit pictures).
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D quelle;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(quelle, 0);
    const float binom[5] = float[5](1.0, 4.0, 6.0, 4.0, 1.0);
    int xs[5];
    for (int i = 0; i < 5; ++i) xs[i] = gmkRand(p.x + i - 2, n.x);
    float summe = 0.0;
    for (int j = 0; j < 5; ++j) {
        int y = gmkRand(p.y + j - 2, n.y);
        float zeile = 0.0;
        for (int i = 0; i < 5; ++i) zeile += binom[i] * texelFetch(quelle, ivec2(xs[i], y), 0).r;
        summe += binom[j] * zeile;
    }
    farbe = vec4(floor((summe + 128.0) / 256.0));
}
