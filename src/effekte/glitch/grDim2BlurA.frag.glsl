// Clouds: the horizontal half of a Gaussian blur inside each cloud, mirrored at its edges.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int n = int(d[0].x);
    int gefunden = -1;
    for (int i = 0; i < n; ++i) {
        vec4 r = d[1 + 2 * i];
        if (float(p.x) >= r.x && float(p.x) < r.x + r.z && float(p.y) >= r.y && float(p.y) < r.y + r.w) gefunden = i;
    }
    vec3 c;
    if (gefunden < 0) {
        c = grLies(quelle, p);
    } else {
        ivec4 r = ivec4(d[1 + 2 * gefunden]);
        int st = int(d[2 + 2 * gefunden].x);
        float sigma = 0.3 * float(st - 1) + 0.8;
        vec3 s = vec3(0.0);
        float w = 0.0;
        for (int i = -st; i <= st; ++i) {
            float k = grDim2Gewicht(i, sigma);
            s += grLies(quelle, ivec2(r.x + grSpiegel(p.x - r.x + i, r.z), p.y)) * k;
            w += k;
        }
        c = s / w;
    }
    farbe = vec4(c / 255.0, 1.0);
}
