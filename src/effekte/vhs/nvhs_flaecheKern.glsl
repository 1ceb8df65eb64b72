// Area resize with fractional weights (as OpenCV's INTER_AREA); with
// u.extra.x > 0.5 each input pixel is turned into 8-bit YCrCb first. The
// entry sets nvhs_flaecheRGB: true makes that a constant no (the conversion
// then costs nothing in the loop).
#include "nvhsKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 n = textureSize(ein, 0);
    ivec2 m = imageSize(aus);
    bool wandeln = !nvhs_flaecheRGB && u.extra.x > 0.5;
    if (n == m) {
        // Same size: each output pixel is its input pixel (one weight of 1).
        vec3 c = nvhs_lies(ein, g.x, g.y);
        nvhs_schreib(aus, g, wandeln ? nvhs_u8(nvhs_ycc(c)) : c);
        return;
    }
    float sx = float(n.x) / float(m.x), sy = float(n.y) / float(m.y);
    float x0 = float(g.x) * sx, x1 = x0 + sx;
    float y0 = float(g.y) * sy, y1 = y0 + sy;
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int j = int(floor(y0)); j < n.y && float(j) < y1; ++j) {
        float wy = min(float(j + 1), y1) - max(float(j), y0);
        if (wy <= 0.0001) continue;
        for (int i = int(floor(x0)); i < n.x && float(i) < x1; ++i) {
            float wx = min(float(i + 1), x1) - max(float(i), x0);
            if (wx <= 0.0001) continue;
            vec3 c = nvhs_lies(ein, i, j);
            if (wandeln) c = nvhs_u8(nvhs_ycc(c));
            summe += c * wx * wy;
            gewichte += wx * wy;
        }
    }
    nvhs_schreib(aus, g, nvhs_u8(summe / gewichte));
}
