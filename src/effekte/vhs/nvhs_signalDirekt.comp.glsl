// The tape picture played back straight from a frame of the band's own
// size: each pixel turned into 8-bit YCrCb where it is read, exactly as the
// reduction does, and the reduced band `klein` written on the way (image 3).
#include "nvhsKopf.glsl"
layout(binding = 0) uniform sampler2D ein;
layout(binding = 3, rgba8) uniform writeonly image2D klein;
float nvhs_signalY(int x, int y) { return nvhs_u8(nvhs_ycc(nvhs_lies(ein, x, y))).x; }
void nvhs_signalNeben(ivec2 q) { nvhs_schreib(klein, q, nvhs_u8(nvhs_ycc(nvhs_lies(ein, q.x, q.y)))); }
#include "nvhs_signalLauf.glsl"
