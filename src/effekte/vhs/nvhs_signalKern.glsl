// The tape picture played back from the reduced band `klein` (8-bit YCrCb).
layout(binding = 0) uniform sampler2D klein;
float nvhs_signalY(ivec2 q) { return roundEven(texelFetch(klein, q, 0).r * 255.0); }
#include "nvhs_signalLauf.glsl"
