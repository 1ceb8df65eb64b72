// False colour over ± 2.2 standard deviations around the measured mean
// temperature, with crosshair and scale unless switched off. The palettes
// are already display values. w[0] = (palette 0 iron / 1 rainbow /
// 2 white-hot / 3 black-hot, display 0 crosshair and scale / 1 none).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D optik;

const vec3 LA_EISEN[7] = vec3[7](vec3(0.0, 0.0, 0.06), vec3(0.2, 0.0, 0.42), vec3(0.55, 0.0, 0.58),
                                 vec3(0.86, 0.12, 0.3), vec3(0.98, 0.45, 0.04), vec3(1.0, 0.8, 0.12),
                                 vec3(1.0, 1.0, 0.88));
const vec3 LA_REGENBOGEN[7] = vec3[7](vec3(0.0, 0.0, 0.25), vec3(0.0, 0.1, 1.0), vec3(0.0, 0.9, 1.0),
                                      vec3(0.1, 1.0, 0.2), vec3(1.0, 1.0, 0.0), vec3(1.0, 0.15, 0.0),
                                      vec3(1.0, 1.0, 1.0));

vec3 laPalette(float x, float art) {
    x = clamp(x, 0.0, 1.0);
    if (art > 2.5) return vec3(mix(1.0, 0.03, x));
    if (art > 1.5) return vec3(mix(0.03, 1.0, x));
    float f = 6.0 * x;
    int i = min(int(f), 5);
    float k = f - float(i);
    return art > 0.5 ? mix(LA_REGENBOGEN[i], LA_REGENBOGEN[i + 1], k) : mix(LA_EISEN[i], LA_EISEN[i + 1], k);
}

void main() {
    float a = laAspekt();
    float T = lin(optik, uv).a;
    float sigma = max(z[3].y, 0.03);
    float x = (T - (z[3].x - 2.2 * sigma)) / (4.4 * sigma);
    vec3 c = laPalette(x, w[0].x);
    if (w[0].y < 0.5) {
        vec2 d = abs(uv - 0.5) * vec2(a, 1.0);
        if ((d.x < 0.0034 && d.y > 0.0062 && d.y < 0.0368) || (d.y < 0.0034 && d.x > 0.0062 && d.x < 0.0368))
            c = vec3(0.0);
        if ((d.x < 0.0016 && d.y > 0.008 && d.y < 0.035) || (d.y < 0.0016 && d.x > 0.008 && d.x < 0.035))
            c = vec3(1.0);
        float bx = (1.0 - uv.x) * a;
        if (bx > 0.028 && bx < 0.047 && uv.y > 0.197 && uv.y < 0.803) c = vec3(0.0);
        if (bx > 0.03 && bx < 0.045 && uv.y > 0.2 && uv.y < 0.8) c = laPalette(1.0 - (uv.y - 0.2) / 0.6, w[0].x);
    }
    farbe = vec4(c, 1.0);
}
