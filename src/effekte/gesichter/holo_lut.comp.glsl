// Histogram equalisation table from the crop's histogram (one thread). Each
// entry is written once.
layout(local_size_x = 1, local_size_y = 1) in;
layout(std430, binding = 1) readonly buffer Histogramm { uint hist[]; };
layout(std430, binding = 2) writeonly buffer Tabelle { uint tab[]; };

void main() {
    if (!imGitter(ivec2(gl_GlobalInvocationID.xy))) return;
    uint summe = 0u;
    for (int j = 0; j < 256; ++j) summe += hist[j];
    // The first non-empty bin (a for loop with break: this llvmpipe overshoots
    // the equivalent while loop by one).
    int i = 255;
    for (int j = 0; j < 255; ++j) {
        if (hist[j] != 0u) {
            i = j;
            break;
        }
    }
    bool einzig = hist[i] == summe;
    float skala = einzig ? 0.0 : 255.0 / float(summe - hist[i]);
    uint teil = 0u;
    for (int j = 0; j < 256; ++j) {
        uint v = 0u;
        if (einzig) {
            v = uint(i);
        } else if (j > i) {
            teil += hist[j];
            v = uint(clamp(roundEven(skala * float(teil)), 0.0, 255.0));
        }
        tab[j] = v;
    }
}
