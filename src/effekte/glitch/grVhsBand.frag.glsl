// Interference tape before the tracking shift, once per pixel, for even
// frames: their disturbance pass reads it up to three times (colour
// bleeding), so the hashes are paid once.
#include "grVhsBandKern.glsl"
void main() { farbe = grAus(grVhsBandBei(ivec2(gl_FragCoord.xy))); }
