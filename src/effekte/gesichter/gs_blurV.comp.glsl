// Vertical half of the separable Gaussian (see gs_weich.glsl); the horizontal
// half also makes the rows above and below the part that this one reads.
#include "gs_weich.glsl"

void main() { gs_weichHalb(ivec2(0, 1)); }
