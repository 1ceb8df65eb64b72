// Caustics under sixteen slowed deep-water waves: the light focused by the
// surface's curvature, per colour by its refractive index, limited to 8.
// w[0] = (focusing distance in picture heights, seed, lowest determinant).
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba16f) uniform writeonly image2D kaustik;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 uvp = (vec2(p) + 0.5) / vec2(imageSize(kaustik));
    float a = laAspekt();
    vec2 x = vec2(a * uvp.x, uvp.y);
    float saat = w[0].y;
    float hxx = 0.0, hyy = 0.0, hxy = 0.0;
    for (int i = 0; i < 16; ++i) {
        vec4 r = laHash4(vec2(float(i), 17.0), saat);
        float lambda = 0.05 * exp(1.6 * r.x);
        float k = 6.28318530718 / lambda;
        float richtung = 2.3999632 * float(i) + 0.5 * (r.y - 0.5);
        vec2 kv = k * vec2(cos(richtung), sin(richtung));
        float amp = 0.038 / k * (0.6 + 0.8 * r.z);
        float omega = 0.45 * sqrt(9.81 * k * 0.5);
        float s = -amp * sin(dot(kv, x) - omega * u.zeit + 6.28318530718 * r.w);
        hxx += s * kv.x * kv.x;
        hyy += s * kv.y * kv.y;
        hxy += s * kv.x * kv.y;
    }
    vec3 n = vec3(1.331, 1.334, 1.338);
    vec3 dd = w[0].x * (1.0 - 1.0 / n);
    vec3 det = (1.0 + dd * hxx) * (1.0 + dd * hyy) - dd * dd * hxy * hxy;
    vec3 licht = min(1.0 / max(abs(det), vec3(w[0].z)), vec3(8.0));
    imageStore(kaustik, p, vec4(licht, 1.0));
}
