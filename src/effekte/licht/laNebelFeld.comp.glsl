// The fog's transmittance: optical depth grows towards the horizon (softly
// limited to about 5 visibility lengths), the density is a domain-warped
// noise field drifting with time. w[0] = (horizon in uv, density, variant
// 0 haze / 1 fog / 2 ground fog, seed). Writes (transmittance, noise, 0, 1).
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D feld;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 uvp = (vec2(p) + 0.5) / vec2(imageSize(feld));
    float a = laAspekt();
    float t = u.zeit;
    float horizont = w[0].x;
    float saat = w[0].w;
    float unten = max(uvp.y - horizont, 0.0);
    float roh = 0.1 / (unten + 0.015);
    float tiefe = 0.12 + 1.0 / (1.0 / roh + 0.2);
    vec3 q = vec3(1.6 * a * uvp.x + 0.035 * t, 2.6 * uvp.y, 0.06 * t);
    vec2 v = vec2(laFbm(q + vec3(0.0, 0.0, 3.1), saat), laFbm(q + vec3(5.2, 1.3, 0.0), saat)) - 0.5;
    float n = laFbm(q + vec3(1.4 * v, 0.0), saat + 3.0);
    float dichte = w[0].y * mix(0.35, 1.65, smoothstep(0.2, 0.8, n));
    if (w[0].z > 1.5) dichte *= 1.8 * exp(-max(horizont - uvp.y, 0.0) / 0.06);
    imageStore(feld, p, vec4(exp(-dichte * tiefe), n, 0.0, 1.0));
}
