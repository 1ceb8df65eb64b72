// Colour bleed: chroma from the narrow plane stretched back and shifted
// (Cr right, Cb left), blended with the previous frame's chroma, darker
// fourth lines and a reddish band.
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1) uniform sampler2D klein;
layout(binding = 2) uniform sampler2D alt;
layout(binding = 3, rgba8) uniform writeonly image2D neu;
layout(binding = 4, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x, h = n.y;
    int rs = int(p[0].x), bs = int(p[0].y), bandY = int(p[0].w), bandH = int(p[1].x);
    vec3 ycc = nvhs_u8(nvhs_ycc(nvhs_lies(ein, x, y)));
    vec2 c = vec2(nvhs_linX(klein, nvhs_mod(x - rs, w), y, w).g, nvhs_linX(klein, nvhs_mod(x + bs, w), y, w).b);
    if (p[0].z > 0.5) c = nvhs_u8(c * 0.72 + roundEven(texelFetch(alt, g, 0).gb * 255.0) * 0.28);
    imageStore(neu, g, vec4(0.0, c / 255.0, 1.0));
    float Y = ycc.x;
    if (y % 4 == 0) Y = nvhs_idiv(Y * 88.0, 100.0);
    if (bandY >= 0 && y >= bandY && y < min(h, bandY + bandH)) c.x = 175.0;
    nvhs_schreib(aus, g, nvhs_u8(nvhs_rgb(vec3(Y, c))));
}
