// Percentiles of the lightness histograms (one thread): the pixel count, the
// target's 30th, the camera's 15th and 95th.
layout(local_size_x = 1, local_size_y = 1) in;
layout(std430, binding = 1) readonly buffer Histogramm { uint hist[]; };
layout(std430, binding = 2) writeonly buffer Perzentile { float perz[]; };

// The first lightness whose running count exceeds r (255 when none).
float ma_rang(int basis, float r) {
    uint summe = 0u;
    for (int i = 0; i < 256; ++i) {
        summe += hist[basis + i];
        if (float(summe) > r) return float(i);
    }
    return 255.0;
}

float ma_perzentil(int basis, float n, float pq) {
    float pos = pq / 100.0 * (n - 1.0);
    float r = floor(pos);
    float lo = ma_rang(basis, r);
    float hi = r + 1.0 < n ? ma_rang(basis, r + 1.0) : lo;
    return lo + (hi - lo) * (pos - r);
}

void main() {
    if (!imGitter(ivec2(gl_GlobalInvocationID.xy))) return;
    float n = float(hist[512]);
    perz[0] = n;
    if (n >= 1.0) {
        perz[1] = ma_perzentil(0, n, 30.0);
        perz[2] = ma_perzentil(256, n, 15.0);
        perz[3] = ma_perzentil(256, n, 95.0);
    }
}
