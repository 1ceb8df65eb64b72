// vwp_hoehe: the person's relief with a little of the picture's fine detail
// embossed on it. Textures: scene data t1 0, grey 1, blurred grey 2, relief 3 (written).
#include "vwp_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D t1;
layout(binding = 1) uniform sampler2D grauBild;
layout(binding = 2) uniform sampler2D grauBlur;
layout(binding = 3) writeonly uniform image2D hoehe;

void main() {
    ivec2 ip = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(ip)) return;
    float detail = texelFetch(grauBild, ip, 0).r - texelFetch(grauBlur, ip, 0).r;
    imageStore(hoehe, ip, vec4(texelFetch(t1, ip, 0).g + detail * 0.06, 0.0, 0.0, 1.0));
}
