// Pass 3: the wave (black border), the inverted rectangle and the ghost of
// the previous output.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D letztes;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = d[0].x > 0.5 ? rundeWeg(grBilinear(eingang, vec2(p.x, float(p.y) + d[0].y * sin(float(p.x) / d[0].z)), 1))
                          : grLies(eingang, p);
    vec4 r = d[1];
    if (d[0].w > 0.5 && float(p.x) >= r.x && float(p.x) < r.x + r.z && float(p.y) >= r.y && float(p.y) < r.y + r.w)
        c = 255.0 - c;
    if (d[2].x > 0.5) c = rundeWeg(c * (1.0 - d[2].y) + grLies(letztes, p) * d[2].y);
    farbe = grAus(c);
}
