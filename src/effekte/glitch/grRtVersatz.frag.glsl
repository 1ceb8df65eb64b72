// Pass 1: red and green shifted with wrap-around, and noise lines.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(eingang, 0);
    vec3 c = grLies(eingang, p);
    if (d[0].x > 0.5) {
        c.r = grLies(eingang, ivec2(grMod(p.x - int(d[0].y), n.x), grMod(p.y - int(d[0].z), n.y))).r;
        c.g = grLies(eingang, ivec2(grMod(p.x - int(d[0].w), n.x), grMod(p.y - int(d[1].x), n.y))).g;
    }
    if (d[1].y > 0.5 && grMod(p.y, int(d[1].z)) == 0) {
        uint saat = uint(d[1].w);
        float v = grZufall(uvec3(uint(p.y), saat, 1u));
        if (v < 0.3) c = vec3(255.0);
        else if (v < 0.44) c = vec3(0.0);
        else if (v < 0.496) c = floor(grZufall3(uvec3(uint(p.y), saat, 2u)) * 255.0);
    }
    farbe = grAus(c);
}
