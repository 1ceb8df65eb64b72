// Contour laboratory: the Sobel gradient of the blurred grey in both border
// rules at once, drawn: edges reflected into `grad` (image 1), edges
// repeated (Canny's own gradient) into the target; every fourth cell each
// way counted into the gradient histogram (bins of 0.25). The two differ
// only on the rim: one pass over the grid instead of two.
#include "gmKopf.glsl"
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D glatt;
layout(binding = 1, rg32f) uniform writeonly image2D grad;
layout(std430, binding = 1) buffer Phisto { uint phisto[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(glatt, 0);
    vec2 g = gmkSobel3(glatt, p, gmOhneDeckel);
    imageStore(grad, p, vec4(g, 0.0, 0.0));
    vec2 c = g;
    // A loop that does not run costs nothing on a CPU driver, where both
    // sides of a branch would run.
    for (int k = any(equal(p, ivec2(0))) || any(equal(p, n - 1)) ? 1 : 0; k > 0; --k) {
        float v[9];
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i)
                v[(j + 1) * 3 + (i + 1)] = texelFetch(glatt, clamp(p + ivec2(i, j), ivec2(0), n - 1), 0).r;
        c = vec2((v[2] + 2.0 * v[5] + v[8]) - (v[0] + 2.0 * v[3] + v[6]),
                 (v[6] + 2.0 * v[7] + v[8]) - (v[0] + 2.0 * v[1] + v[2]));
    }
    farbe = vec4(c, 0.0, 0.0);
    if ((p.x & 3) == 0 && (p.y & 3) == 0) {
        int fach = min(int(4.0 * sqrt(g.x * g.x + g.y * g.y)), 5999);
        atomicAdd(phisto[fach], 1u);
    }
}
