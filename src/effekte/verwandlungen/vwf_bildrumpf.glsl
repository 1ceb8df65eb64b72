// The body of vwf_bild and vwf_bildLava (pass 3): the background darkened by
// the body's and the puddle's shadows, the warped photo blended into the
// material by mm, composited by alpha, lava's glow added (VWF_GLUT 1: one
// entry each, so that the other materials do not pay for the glow's read),
// and all faded in from the frozen scene by reveal. Textures: A 0, M 1, C 2,
// shadows 3 (red the body's, green the puddle's, read once for both), glow 4,
// scene 5, background 6, result 7 (written, 0..255); buffers: record 1,
// snapshot 2.
#include "vwf_bildkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D texA;
layout(binding = 1) uniform sampler2D texM;
layout(binding = 2) uniform sampler2D texC;
layout(binding = 3) uniform sampler2D texS;
layout(binding = 4) uniform sampler2D glut;
layout(binding = 5) uniform sampler2D szene;
layout(binding = 6) uniform sampler2D hg;
layout(binding = 7) writeonly uniform image2D ergebnis;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    VwfPfuetze pf = vwfPfuetze();
    vec2 uv = (vec2(g) + 0.5) / B.groesse;
    float alpha = texelFetch(texA, g, 0).r;
    vec4 s = vwUV(texS, vwLin, uv);
    float schatten = s.r * 0.16 * pf.menge;
    if (pf.da) schatten += s.g * 0.45 * pf.menge;
    vec3 hinten = texelFetch(hg, min(g, textureSize(hg, 0) - 1), 0).rgb * (1.0 - schatten);
    vec4 m = texelFetch(texM, g, 0);
    vec3 verzogen = vwRemap(szene, vwLin, m.xy).rgb * 255.0;
    vec3 objekt = verzogen * (1.0 - B.mm) + texelFetch(texC, g, 0).rgb * B.mm;
    vec3 farbe = hinten * (1.0 - alpha) + objekt * alpha;
#if VWF_GLUT
    farbe += vwUV(glut, vwLin, uv).rgb * 0.55 * B.mm;
#endif
    vec3 roh = texelFetch(szene, min(g, textureSize(szene, 0) - 1), 0).rgb * 255.0;
    farbe = roh * (1.0 - B.reveal) + farbe * B.reveal;
    imageStore(ergebnis, g, vec4(clamp(farbe, 0.0, 255.0), 1.0));
}
