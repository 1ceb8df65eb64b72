// "Bitcrusher": extra = (levels, block size in pixels, palette, -). One
// sample per block, 4 x 4 Bayer dithering by block, then RGB levels, the
// Game Boy greens, the CGA palette or grey levels.
#include "dmGemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

const int kBayer[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
const vec3 kGameBoy[4] = vec3[4](vec3(0.06, 0.22, 0.06), vec3(0.19, 0.38, 0.19), vec3(0.55, 0.67, 0.06),
                                 vec3(0.61, 0.74, 0.06));
const vec3 kCGA[4] = vec3[4](vec3(0.0), vec3(0.33, 1.0, 1.0), vec3(1.0, 0.33, 1.0), vec3(1.0));

void main() {
    vec2 p = gl_FragCoord.xy;
    float block = max(1.0, u.extra.y);
    vec2 zelle = floor(p / block);
    vec3 c = lin(bild, min((zelle + 0.5) * block, u.groesse - 0.5) / u.groesse).rgb;
    ivec2 b = ivec2(zelle) & 3;
    float d = (float(kBayer[b.y * 4 + b.x]) + 0.5) / 16.0 - 0.5;
    float n = u.extra.x;
    int pal = int(u.extra.z);
    vec3 aus;
    if (pal == 1) {
        int i = int(clamp(floor(grau(c) * 3.0 + 0.5 + d), 0.0, 3.0));
        aus = kGameBoy[i];
    } else if (pal == 2) {
        vec3 q = c + 0.45 * d;
        aus = kCGA[0];
        float best = dot(q - kCGA[0], q - kCGA[0]);
        for (int i = 1; i < 4; ++i) {
            float e = dot(q - kCGA[i], q - kCGA[i]);
            if (e < best) {  // on equal distance the earlier entry stays
                best = e;
                aus = kCGA[i];
            }
        }
    } else if (pal == 3) {
        float g = clamp(floor(grau(c) * n + 0.5 + d) / n, 0.0, 1.0);
        aus = vec3(g);
    } else {
        aus = clamp(floor(c * n + 0.5 + d) / n, 0.0, 1.0);
    }
    farbe = vec4(aus, 1.0);
}
