// Interference tape: playback with head switching, wobble and tracking
// band, luma noise, per-line chroma offsets, dropouts at the head switch.
#include "grKopf.glsl"
#include "grVhsKopf.glsl"
layout(binding = 0) uniform sampler2D ycc;
layout(binding = 1) uniform sampler2D chroma;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int w = int(d[0].x), h = int(d[0].y);
    float z = d[0].z;
    uint s = uint(d[0].w);
    bool kopf = d[1].x > 0.5 && p.y >= int(d[1].y);
    int x = p.x;
    if (kopf) x = grMod(x - int(d[1].z), w);
    int wobble = int(roundEven(1.2 * 1.1 * sin(float(p.y) * 0.093 + z * 0.27)));
    if (d[2].x > 0.5 && p.y >= int(d[2].y) && p.y < int(d[2].z)) wobble += int(d[2].w);
    x = grMod(x - wobble, w);
    vec3 q = grLies(ycc, ivec2(x, p.y));
    float luma = floor(clamp(q.x + grGauss(uvec3(uint(p.y), s, 11u)) * 2.2 * 1.1 +
                             grGauss(uvec3(uint(x), uint(p.y), s)) * 4.0 * 1.1, 0.0, 255.0));
    vec2 c = rundeWeg(lin(chroma, (vec2(x, p.y) + 0.5) / vec2(w, h)).gb * 255.0);
    c += floor(vec2(grZufall(uvec3(uint(p.y), s, 21u)), grZufall(uvec3(uint(p.y), s, 22u))) * 7.0) - 3.0;
    c = clamp(c, 0.0, 255.0);
    int kopfOben = int(d[1].y);
    if (kopf && p.y < kopfOben + min(2, h - kopfOben)) luma = floor(grZufall(uvec3(uint(p.x), uint(p.y), s + 7u)) * 256.0);
    farbe = grAus(vec3(grVhsRgb(int(luma), int(c.x), int(c.y))));
}
