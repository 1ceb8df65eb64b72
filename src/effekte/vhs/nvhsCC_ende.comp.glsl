// Camcorder: bloom from the highlights blurred down, warm cast, grain, display.
#include "nvhsKopf.glsl"
#include "nvhsCC_kopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1) uniform sampler2D hell;
layout(binding = 2) uniform sampler2D osd;
layout(binding = 3, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    uint t = uint(p[1].x), k = uint(p[1].y) * 64u;
    vec3 v = (texelFetch(bild, g, 0).rgb + nvhsCC_gauss(hell, g, n, ivec2(0, 1), p[0].z, int(p[0].w), false) * 1.4) *
             vec3(1.07, 1.0, 0.88);
    v = floor(clamp(v, 0.0, 255.0));
    v = clamp(v + nvhs_ganz(-5, 5, uint(g.x), uint(g.y), t, k + 80u), 0.0, 255.0);
    nvhs_schreib(aus, g, nvhs_osd(v, osd, g));
}
