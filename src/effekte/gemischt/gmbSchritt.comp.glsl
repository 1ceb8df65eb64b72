// Bio-Wucherung: one Gray-Scott step (diffusion 1 and 0.5, time step 1);
// bright cells feed faster, dark cells kill faster. extra = (feed, kill).
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D uvAlt;
layout(binding = 1) uniform sampler2D grauBild;
layout(binding = 2, rg32f) uniform writeonly image2D uvNeu;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(uvAlt, 0);
    const float gewicht[9] = float[9](0.05, 0.2, 0.05, 0.2, -1.0, 0.2, 0.05, 0.2, 0.05);
    vec2 lap = vec2(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            ivec2 q = ivec2(gmSpiegel(p.x + i, n.x), gmSpiegel(p.y + j, n.y));
            lap += gewicht[(j + 1) * 3 + (i + 1)] * texelFetch(uvAlt, q, 0).xy;
        }
    vec2 c = texelFetch(uvAlt, p, 0).xy;
    float licht = texelFetch(grauBild, p, 0).r / 255.0;
    float f = u.extra.x * (0.9 + 0.2 * licht);
    float k = u.extra.y + 0.0015 * (1.0 - licht);
    float r = c.x * c.y * c.y;
    float un = c.x + lap.x - r + f * (1.0 - c.x);
    float vn = c.y + 0.5 * lap.y + r - (k + f) * c.y;
    imageStore(uvNeu, p, vec4(clamp(un, 0.0, 1.0), clamp(vn, 0.0, 1.0), 0.0, 0.0));
}
