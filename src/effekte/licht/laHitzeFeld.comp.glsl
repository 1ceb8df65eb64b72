// The shimmer field: the gradient of rising gradient noise, masked by the
// source. w[0] = (strength, source 0 ground / 1 whole picture / 2 flame,
// seed). Writes (offset x in uv, offset y in uv, strength, 0).
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D feld;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 uvp = (vec2(p) + 0.5) / vec2(imageSize(feld));
    float a = laAspekt();
    float t = u.zeit;
    float quelle = w[0].y;
    float saat = w[0].z;
    float maske;
    if (quelle > 1.5) {
        float h = 1.0 - uvp.y;
        float dx = (uvp.x - 0.5) * a;
        float breite = 0.06 + 0.22 * h;
        maske = 1.6 * exp(-dx * dx / (breite * breite)) * (1.0 - 0.7 * smoothstep(0.2, 1.0, h));
    } else if (quelle > 0.5) {
        maske = 0.75;
    } else {
        maske = 1.2 * smoothstep(0.25, 1.0, uvp.y) + 0.08;
    }
    float steigen = quelle > 1.5 ? 2.4 : 1.3;
    vec3 q = vec3(9.0 * a * uvp.x, 5.0 * uvp.y + steigen * t, 0.8 * t);
    float n0 = laFbmG(q, saat);
    float nx = laFbmG(q + vec3(0.04, 0.0, 0.0), saat);
    float ny = laFbmG(q + vec3(0.0, 0.04, 0.0), saat);
    vec2 g = vec2(nx - n0, ny - n0) / 0.04;
    float m = maske * w[0].x;
    vec2 d = g * vec2(1.0, 0.6) * 0.0018 * m;
    imageStore(feld, p, vec4(d.x / a, d.y, length(g) * m, 0.0));
}
