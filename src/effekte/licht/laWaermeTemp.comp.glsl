// A temperature from colour at the sensor resolution: skin warm, sky cold,
// light sources hot, dark surfaces a little warmer. Writes T in all channels
// (alpha is what the measurement averages).
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba16f) uniform writeonly image2D roh;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 n = vec2(imageSize(roh));
    vec2 uvp = (vec2(p) + 0.5) / n;
    vec3 s = vec3(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) s += lin(eingang, uvp + vec2(float(i), float(j)) / (3.0 * n)).rgb;
    s /= 9.0;
    float lum = laLum(laLinear(s));
    float cb = 0.5 - 0.1687 * s.r - 0.3313 * s.g + 0.5 * s.b;
    float cr = 0.5 + 0.5 * s.r - 0.4187 * s.g - 0.0813 * s.b;
    float haut = smoothstep(0.27, 0.31, cb) * (1.0 - smoothstep(0.49, 0.53, cb)) * smoothstep(0.51, 0.55, cr) *
                 (1.0 - smoothstep(0.68, 0.72, cr)) * smoothstep(0.12, 0.25, s.g);
    float himmel = max(smoothstep(0.2, 0.5, lum) * (1.0 - smoothstep(0.5, 0.85, uvp.y)),
                       smoothstep(0.05, 0.25, s.b - s.r) * (1.0 - uvp.y)) *
                   (1.0 - haut);
    float quelle = smoothstep(0.88, 1.0, lum);
    float T = 0.35 + 0.42 * haut + 0.5 * quelle + 0.1 * (1.0 - lum) * (1.0 - himmel) + 0.06 * (s.r - s.b) -
              0.3 * himmel * (1.0 - quelle);
    imageStore(roh, p, vec4(T));
}
