// Mouldy tape: what the two mask blurs share. Each invocation takes a run of
// NVHSVM_K pixels along the blur; the group works out the taps' weights
// once, in shared memory (a band is at most 384 wide, so a radius is at
// most 10).
#define NVHSVM_K 8
#define NVHSVM_GMAX 64

// The blurs' record as a uniform block: one load for all pixels.
layout(std140, binding = 1) uniform Satz { vec4 p[1]; };
// Per band row (a band has at most 432): in x, y the columns where the
// blur across can be non-zero; in z, w, on the first row of each run down,
// the columns where that run can be. Elsewhere every tap reads 0 and the
// result is 0: the run writes it without the taps (most of a mask is empty).
#define NVHSVM_ZEILEN 432
layout(std140, binding = 2) uniform Bereiche { vec4 bereich[NVHSVM_ZEILEN]; };
shared float nvhsVM_gew[NVHSVM_GMAX];

// The weights of taps -r...r at nvhsVM_gew[0...2r]. It holds a barrier:
// every invocation of the group calls it, also those outside the picture.
void nvhsVM_gewichte(float sigma, int r) {
    int anzahl = int(gl_WorkGroupSize.x * gl_WorkGroupSize.y);
    for (int i = int(gl_LocalInvocationIndex); i <= 2 * r; i += anzahl) {
        int j = i - r;
        nvhsVM_gew[i] = exp(-float(j * j) / (2.0 * sigma * sigma));
    }
    barrier();
}
