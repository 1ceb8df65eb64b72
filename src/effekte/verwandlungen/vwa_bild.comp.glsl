// vwa_bild: body, embers, dust and background at time tau.
// Textures: frozen scene 0, background 1, mask 2, detach times 3, dust 4, result 5 (written).
#include "vwa_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D szene;
layout(binding = 1) uniform sampler2D hinten;
layout(binding = 2) uniform sampler2D maske;
layout(binding = 3) uniform sampler2D abloesen;
layout(binding = 4) uniform sampler2D staub;
layout(binding = 5) writeonly uniform image2D ergebnis;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec3 sc = texelFetch(szene, p, 0).rgb * 255.0;
    float bis = texelFetch(abloesen, p, 0).r - P.t;
    float da = clamp(bis / 0.08, 0.0, 1.0);
    float koerper = da * texelFetch(maske, p, 0).r;
    float verkohlt = clamp(1.0 - bis / 0.7, 0.0, 1.0);
    float g = (bis - 0.06) / 0.07;
    float glut = exp(-g * g);
    float mittel = (sc.r + sc.g + sc.b) / 3.0;
    vec3 haut = sc * (1.0 - 0.8 * verkohlt) + 0.25 * mittel * verkohlt + vec3(255.0, 120.0, 30.0) * 1.1 * glut;
    vec4 s = texelFetch(staub, p, 0);
    vec3 dust = s.rgb / max(s.a, 0.0001);
    float deckt = clamp(3.2 * s.a, 0.0, 1.0);
    vec3 res = sc * da + texelFetch(hinten, p, 0).rgb * (1.0 - da);
    res += (haut - sc) * koerper;
    res = res * (1.0 - deckt) + clamp(dust, 0.0, 255.0) * deckt;
    res = sc * (1.0 - P.reveal) + res * P.reveal;
    imageStore(ergebnis, p, vec4(clamp(res, 0.0, 255.0), 1.0));
}
