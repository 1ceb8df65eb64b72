// The tape picture played back from the reduced band `klein` (8-bit YCrCb).
#include "nvhsKopf.glsl"
layout(binding = 0) uniform sampler2D klein;
float nvhs_signalY(int x, int y) { return roundEven(texelFetch(klein, ivec2(x, y), 0).r * 255.0); }
void nvhs_signalNeben(ivec2 q) {}
#include "nvhs_signalLauf.glsl"
