// Pass 2: the displaced band, pixelation (linear down at the cell centre,
// nearest up) and colour noise.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 n = textureSize(eingang, 0);
    ivec2 q = p;
    if (d[0].w > 0.5 && float(p.y) >= d[1].x && float(p.y) < d[1].x + d[1].y) q.x = grMod(p.x - int(d[1].z), n.x);
    vec3 c;
    if (d[0].x > 0.5) {
        vec2 k = d[0].yz;
        vec2 zelle = min(floor(vec2(q) * k / vec2(n)), k - 1.0);
        c = rundeWeg(grBilinear(eingang, (zelle + 0.5) * vec2(n) / k - 0.5, 0));
    } else {
        c = grLies(eingang, q);
    }
    if (d[1].w > 0.5) c = min(c + floor(grZufall3(uvec3(uvec2(p), uint(d[2].x))) * 50.0), vec3(255.0));
    farbe = grAus(c);
}
