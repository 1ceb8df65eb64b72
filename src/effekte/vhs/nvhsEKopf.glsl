// The realistic stage's head: colour conversion in floats 0...1, the chroma
// smear weights, the dropout stroke with its tail and the source row.
#include "nvhsKopf.glsl"

const vec3 nvhsE_yw = vec3(0.299, 0.587, 0.114);
// e^(-0.6 i) to four places; they sum to 2.1981.
const float nvhsE_cgew[8] = float[8](1.0, 0.5488, 0.3012, 0.1653, 0.0907, 0.0498, 0.0273, 0.0150);

vec3 nvhsE_yuv(vec3 c) {
    float y = dot(c, nvhsE_yw);
    return vec3(y, 0.492 * (c.b - y), 0.877 * (c.r - y));
}
vec3 nvhsE_rgb(float y, float uu, float vv) {
    float r = y + 1.140 * vv;
    float b = y + 2.032 * uu;
    return vec3(r, (y - 0.299 * r - 0.114 * b) / 0.587, b);
}
// Square and square root: gamma 2.0, cheap inside convolution loops.
vec3 nvhsE_linear(vec3 c) { return c * c; }
vec3 nvhsE_gamma(vec3 c) { return sqrt(max(c, vec3(0.0))); }
// Linear, mirrored repeat.
vec4 nvhsE_spiegel(sampler2D t, vec2 q) { return spiegel(t, q); }
// A dropout stroke: 0 left of its start, 1 to its end, then a falling tail.
float nvhsE_strich(float x, float anfang, float ende, float breite) {
    if (x < anfang) return 0.0;
    if (x <= ende) return 1.0;
    return exp(-(x - ende) / (0.012 * breite)) * 0.85;
}
// The source row of target row y (pixels): line doubling, vertical shift, wrap.
float nvhsE_quellY(float y, float hoehe, float zeilen, float halbbild, float senkrecht) {
    if (halbbild > 0.5) {
        float zl = hoehe / zeilen;
        y = (floor(floor(y / zl) / 2.0) * 2.0 + 0.5) * zl;
    }
    y -= senkrecht;
    y = y - hoehe * floor(y / hoehe);
    return y;
}
