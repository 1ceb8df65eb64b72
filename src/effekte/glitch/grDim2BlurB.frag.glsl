// Clouds: the vertical half of the blur, mixed over the picture with the cloud's alpha.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1) uniform sampler2D weich;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 c = grLies(quelle, p);
    int n = int(d[0].x);
    int gefunden = -1;
    for (int i = 0; i < n; ++i) {
        vec4 r = d[1 + 2 * i];
        if (float(p.x) >= r.x && float(p.x) < r.x + r.z && float(p.y) >= r.y && float(p.y) < r.y + r.w) gefunden = i;
    }
    if (gefunden >= 0) {
        ivec4 r = ivec4(d[1 + 2 * gefunden]);
        int st = int(d[2 + 2 * gefunden].x);
        float alpha = d[2 + 2 * gefunden].y;
        float sigma = 0.3 * float(st - 1) + 0.8;
        vec3 s = vec3(0.0);
        float w = 0.0;
        for (int i = -st; i <= st; ++i) {
            float k = grDim2Gewicht(i, sigma);
            s += texelFetch(weich, ivec2(p.x, r.y + grSpiegel(p.y - r.y + i, r.w)), 0).rgb * k;
            w += k;
        }
        vec3 b = rundeWeg(s / w * 255.0);
        c = rundeWeg(c * (1.0 - alpha) + b * alpha);
    }
    farbe = grAus(c);
}
