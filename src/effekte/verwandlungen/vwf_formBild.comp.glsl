// vwf_formBild: the frame of the shape-shifter: the two photos followed
// back through the field and blended by s, turned into chrome by k.y, the
// second photo over the chrome by k.z, composited by alpha over the
// background with the figure's shadow, faded in from the frozen scene by k.w.
// Textures: A 0, M 1, C 2, S 3, scene A 4, scene B 5, background 6, result 7
// (written, 0..255); buffer 1: k = (s, to chrome, to photo, reveal).
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D texA;
layout(binding = 1) uniform sampler2D texM;
layout(binding = 2) uniform sampler2D texC;
layout(binding = 3) uniform sampler2D texS;
layout(binding = 4) uniform sampler2D szeneA;
layout(binding = 5) uniform sampler2D szeneB;
layout(binding = 6) uniform sampler2D hg;
layout(binding = 7) writeonly uniform image2D aus;
layout(std430, binding = 1) readonly buffer Gewichte { vec4 k; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    float alpha = texelFetch(texA, g, 0).r;
    vec4 m = texelFetch(texM, g, 0);
    vec3 fa = vwRemap(szeneA, vwLin, m.xy).rgb * 255.0;
    vec3 fb = vwRemap(szeneB, vwLin, m.zw).rgb * 255.0;
    vec3 foto = fa * (1.0 - k.x) + fb * k.x;
    vec3 flaeche = foto * (1.0 - k.y) + texelFetch(texC, g, 0).rgb * k.y;
    flaeche = flaeche * (1.0 - k.z) + fb * k.z;
    float schatten = texelFetch(texS, g, 0).r * 0.12 * k.y;
    vec3 hinten = texelFetch(hg, min(g, textureSize(hg, 0) - 1), 0).rgb;
    vec3 res = hinten * (1.0 - schatten) * (1.0 - alpha) + flaeche * alpha;
    vec3 sc = texelFetch(szeneA, min(g, textureSize(szeneA, 0) - 1), 0).rgb * 255.0;
    res = sc * (1.0 - k.w) + res * k.w;
    imageStore(aus, g, vec4(clamp(res, 0.0, 255.0), 1.0));
}
