// The tape picture played back straight from a frame of the band's own
// size: each pixel turned into 8-bit YCrCb where it is read, exactly as the
// reduction does, and written to the reduced band `klein` (image 3) on the way.
layout(binding = 0) uniform sampler2D ein;
layout(binding = 3, rgba8) uniform writeonly image2D klein;
float nvhs_signalY(ivec2 q) {
    vec3 c = nvhs_u8(nvhs_ycc(nvhs_lies(ein, q.x, q.y)));
    nvhs_schreib(klein, q, c);
    return c.x;
}
#include "nvhs_signalLauf.glsl"
