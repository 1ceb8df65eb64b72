// vwp_grau: the live picture's grey value, 0..255 rounded (channel r).
// Textures: the live picture 0 (0..1), grey 1 (written).
#include "vwp_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) writeonly uniform image2D grauBild;

void main() {
    ivec2 ip = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(ip)) return;
    float g = rundeWeg(dot(texelFetch(klein, ip, 0).rgb * 255.0, vec3(0.299, 0.587, 0.114)));
    imageStore(grauBild, ip, vec4(g, 0.0, 0.0, 1.0));
}
