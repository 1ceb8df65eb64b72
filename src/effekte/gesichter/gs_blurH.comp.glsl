// Horizontal half of the separable Gaussian (see gs_weich.glsl).
#include "gs_weich.glsl"

void main() { gs_weichHalb(ivec2(1, 0)); }
