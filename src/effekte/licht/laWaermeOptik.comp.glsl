// The sensor's optics and noise on exact texels (reads clamped to the
// edge): lens blur, halo, fall-off, fixed-pattern noise of columns, rows and
// pixels, and temporal noise. w[0].x = seed.
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D roh;
layout(binding = 1, rgba16f) uniform writeonly image2D optik;

// The ring's reads: the nearest whole texels to 3 and 6 texels in 12
// directions every 30 degrees (halves away from zero).
const ivec2 LA_RING[24] = ivec2[24](
    ivec2(3, 0), ivec2(6, 0), ivec2(3, 2), ivec2(5, 3), ivec2(2, 3), ivec2(3, 5),
    ivec2(0, 3), ivec2(0, 6), ivec2(-2, 3), ivec2(-3, 5), ivec2(-3, 2), ivec2(-5, 3),
    ivec2(-3, 0), ivec2(-6, 0), ivec2(-3, -2), ivec2(-5, -3), ivec2(-2, -3), ivec2(-3, -5),
    ivec2(0, -3), ivec2(0, -6), ivec2(2, -3), ivec2(3, -5), ivec2(3, -2), ivec2(5, -3));

float laRoh(ivec2 q) {
    ivec2 n = textureSize(roh, 0);
    return texelFetch(roh, clamp(q, ivec2(0), n - 1), 0).a;
}

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    float saat = w[0].x;
    vec2 uvp = (vec2(p) + 0.5) / vec2(imageSize(optik));
    float T = 0.0;
    float gewichte = 0.0;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            float g = exp(-float(i * i + j * j) / 2.0);
            T += g * laRoh(p + ivec2(i, j));
            gewichte += g;
        }
    T /= gewichte;
    float ring = 0.0;
    for (int k = 0; k < 24; ++k) ring += laRoh(p + LA_RING[k]);
    T += 0.3 * (T - ring / 24.0);
    vec2 mitte = uvp - 0.5;
    T -= 0.14 * dot(mitte, mitte);
    float x = float(p.x), y = float(p.y);
    T += (laHash(vec2(x, 1.0), saat) - 0.5) * 0.014 + (laHash(vec2(3.0, y), saat) - 0.5) * 0.008 +
         (laHash(vec2(x, y) + 911.0, saat) - 0.5) * 0.01;
    T += (laWert3(vec3(x, y, 9.0 * u.zeit), saat + 2.0) - 0.5) * 0.035;
    imageStore(optik, p, vec4(T));
}
