// vwe_eis: frost, ice and cracks over the frozen scene before the burst.
// Textures: fields 0-3, frozen scene 4 (0..1), result 5 (written).
#include "vwe_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D feld1;
layout(binding = 1) uniform sampler2D feld2;
layout(binding = 2) uniform sampler2D feld3;
layout(binding = 3) uniform sampler2D feld4;
layout(binding = 4) uniform sampler2D szene;
layout(binding = 5) writeonly uniform image2D ergebnis;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec3 sc = texelFetch(szene, p, 0).rgb * 255.0;
    vec4 dd = texelFetch(feld4, p, 0);
    vec3 eis = vweEis(texelFetch(feld1, p, 0), texelFetch(feld2, p, 0), texelFetch(feld3, p, 0), dd, sc, P.t);
    vec3 res = sc + (eis - sc) * dd.b;
    res = sc * (1.0 - P.reveal) + res * P.reveal;
    imageStore(ergebnis, p, vec4(floor(clamp(res, 0.0, 255.0)), 1.0));
}
