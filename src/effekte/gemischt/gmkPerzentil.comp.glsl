// Contour laboratory: the 95th percentile of the counted gradient magnitudes
// (ranks spread evenly inside a bin, linear between ranks) and Canny's two
// thresholds from it (extra.x = number of counted cells). One thread.
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer Phisto { uint phisto[]; };
layout(std430, binding = 2) writeonly buffer Prm { float prm[]; };

float rangWert(uint r) {
    uint c = 0u;
    float wert = 0.0;
    bool gefunden = false;
    for (int b = 0; b < 6000; ++b) {
        uint anzahl = phisto[b];
        bool hier = !gefunden && anzahl > 0u && r < c + anzahl;
        wert = hier ? (float(b) + (float(r - c) + 0.5) / float(max(anzahl, 1u))) * 0.25 : wert;
        gefunden = gefunden || hier;
        c += anzahl;
    }
    return wert;
}

void main() {
    if (gl_GlobalInvocationID.x != 0u) return;
    uint n = uint(max(u.extra.x, 1.0));
    float k = 0.95 * float(n - 1u);
    uint i0 = uint(floor(k));
    float p0 = rangWert(i0);
    float p1 = rangWert(min(i0 + 1u, n - 1u));
    float ref = max(1.0, p0 + (k - float(i0)) * (p1 - p0));
    float hoch = clamp(0.55 * ref, 12.0, 180.0);
    prm[0] = ref;
    prm[1] = floor(0.42 * hoch);
    prm[2] = floor(hoch);
    prm[3] = 0.0;
}
