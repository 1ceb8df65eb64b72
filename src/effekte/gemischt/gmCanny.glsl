// The family's Canny on a grey picture 0..255 (L1 magnitude, as OpenCV's
// Canny with aperture 3), one kernel per pass. Each member has its own three
// entries, named with its prefix, that define one of GM_CANNY_SOBEL,
// GM_CANNY_NMS, GM_CANNY_HYST and include this file.
//
// States: 0 none, 1 weak, 2 strong after the thinning. A hysteresis pass
// promotes a weak pixel next to an edge and marks it with its pass number
// (2 + n for pass n, given in extra.x): promotions of the running pass are
// ignored, so each pass is one synchronous step whatever order the groups run
// in, and the result is the same on every run. Every edge is above 1.5.

layout(local_size_x = 16, local_size_y = 16) in;

#ifdef GM_CANNY_SOBEL
// Sobel with clamped coordinates (edge pixels repeat) and no limit.
layout(binding = 0) uniform sampler2D grauBild;
layout(binding = 1, rg32f) uniform writeonly image2D gradient;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = textureSize(grauBild, 0);
    float v[9];
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            v[(j + 1) * 3 + (i + 1)] = texelFetch(grauBild, clamp(p + ivec2(i, j), ivec2(0), n - 1), 0).r;
    float gx = (v[2] + 2.0 * v[5] + v[8]) - (v[0] + 2.0 * v[3] + v[6]);
    float gy = (v[6] + 2.0 * v[7] + v[8]) - (v[0] + 2.0 * v[1] + v[2]);
    imageStore(gradient, p, vec4(gx, gy, 0.0, 0.0));
}
#endif

#ifdef GM_CANNY_NMS
// Non-maximum suppression along the gradient direction and the two thresholds.
layout(binding = 0) uniform sampler2D gradient;
layout(binding = 1, r32f) uniform writeonly image2D zust;
layout(std430, binding = 1) readonly buffer Schwellen { float schwellen[]; };

float betrag(ivec2 q) {
    ivec2 n = textureSize(gradient, 0);
    bool innen = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
    vec2 g = texelFetch(gradient, clamp(q, ivec2(0), n - 1), 0).xy;
    return innen ? abs(g.x) + abs(g.y) : 0.0;
}

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 g = texelFetch(gradient, p, 0).xy;
    float m = abs(g.x) + abs(g.y);
    float tief = schwellen[1];
    float hoch = schwellen[2];
    float ax = abs(g.x);
    float ay = abs(g.y);
    ivec2 vor;
    ivec2 nach;
    if (ay < 0.41421356 * ax) {
        vor = ivec2(-1, 0);
        nach = ivec2(1, 0);
    } else if (ay > 2.41421356 * ax) {
        vor = ivec2(0, -1);
        nach = ivec2(0, 1);
    } else {
        int s = g.x * g.y < 0.0 ? -1 : 1;
        vor = ivec2(-s, -1);
        nach = ivec2(s, 1);
    }
    // Horizontal and vertical maxima win ties toward the following pixel.
    bool gerade = ay < 0.41421356 * ax || ay > 2.41421356 * ax;
    float mv = betrag(p + vor);
    float mn = betrag(p + nach);
    bool maximum = m > tief && m > mv && (gerade ? m >= mn : m > mn);
    float z = maximum ? (m > hoch ? 2.0 : 1.0) : 0.0;
    imageStore(zust, p, vec4(z, 0.0, 0.0, 0.0));
}
#endif

#ifdef GM_CANNY_HYST
// One hysteresis step in place.
layout(binding = 0, r32f) coherent uniform image2D zust;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec2 n = imageSize(zust);
    float eigen = 2.0 + u.extra.x;
    bool kante = false;
    // Weak pixels are few: a loop without passes costs nothing where a whole
    // block holds none, where a branch would still run on a CPU driver.
    for (int schwach = imageLoad(zust, p).r == 1.0 ? 1 : 0; schwach > 0; --schwach)
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                ivec2 q = p + ivec2(i, j);
                bool innen = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
                float w = imageLoad(zust, clamp(q, ivec2(0), n - 1)).r;
                kante = kante || (innen && w > 1.5 && w != eigen);
            }
    if (kante) imageStore(zust, p, vec4(eigen, 0.0, 0.0, 0.0));
}
#endif
