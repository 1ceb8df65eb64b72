// Halos of fixed size around points brighter than three times the scene's
// mean: 16 directions at the full and half radius (0.022 picture heights).
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1, rgba16f) uniform writeonly image2D hof;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 n = vec2(imageSize(hof));
    vec2 uvp = (vec2(p) + 0.5) / n;
    float m = max(laLum(z[2].rgb), 0.001);
    float radius = 0.022 * n.y;
    float summe = 0.0;
    for (int k = 0; k < 16; ++k) {
        float winkel = radians(22.5 * float(k));
        vec2 versatz = radius * vec2(cos(winkel), sin(winkel)) / n;
        summe += max(laLum(lin(klein, uvp + versatz).rgb) / m - 3.0, 0.0);
        summe += max(laLum(lin(klein, uvp + versatz / 2.0).rgb) / m - 3.0, 0.0);
    }
    imageStore(hof, p, vec4(vec3(summe / 32.0), 1.0));
}
