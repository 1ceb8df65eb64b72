// Contour laboratory, sculpture: the grey picture as metal lit by a light
// circling once every 251 frames (extra.x = frame) over a relief that rises
// towards the contours (distances above 35 count as 35) and along strong
// edges; drawn.
#include "gmKopf.glsl"
#include "gmkRand.glsl"
layout(binding = 0) uniform sampler2D abstand;
layout(binding = 1) uniform sampler2D grad;
layout(binding = 2) uniform sampler2D grauRoh;
layout(std430, binding = 1) readonly buffer Prm { float prm[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    vec2 s = gmkSobel3(abstand, p, 35.0);
    float winkel = 0.025 * u.extra.x;
    float licht = (s.x * cos(winkel) + s.y * sin(winkel)) / (sqrt(s.x * s.x + s.y * s.y) + 2.0);
    vec2 g = texelFetch(grad, p, 0).xy;
    float staerke = clamp(sqrt(g.x * g.x + g.y * g.y) / prm[0], 0.0, 1.0);
    float relief = clamp(0.63 + 0.42 * licht + 0.28 * staerke, 0.12, 1.3);
    float v = texelFetch(grauRoh, p, 0).r;
    vec3 metall = vec3(1.08 * v + 18.0, 0.82 * v + 20.0, 0.58 * v + 24.0);
    farbe = vec4(floor(clamp(metall * relief, 0.0, 255.0)), 0.0);
}
