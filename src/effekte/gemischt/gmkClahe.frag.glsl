// Contour laboratory: the grey value mapped through the four nearest tiles'
// tables, mixed bilinearly by the position between tile centres, drawn
// (extra = (tile width, tile height, 0, 0)); rounded as OpenCV rounds.
layout(binding = 0) uniform sampler2D grauRoh;
layout(std430, binding = 1) readonly buffer Lut { float lut[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    int v = clamp(int(texelFetch(grauRoh, p, 0).r), 0, 255);
    vec2 t = vec2(p) * (1.0 / u.extra.xy) - 0.5;
    ivec2 t1 = ivec2(floor(t));
    vec2 a = t - vec2(t1);
    ivec2 t2 = min(t1 + 1, ivec2(7));
    t1 = max(t1, ivec2(0));
    float l11 = lut[256 * (t1.y * 8 + t1.x) + v];
    float l12 = lut[256 * (t1.y * 8 + t2.x) + v];
    float l21 = lut[256 * (t2.y * 8 + t1.x) + v];
    float l22 = lut[256 * (t2.y * 8 + t2.x) + v];
    float r = (l11 * (1.0 - a.x) + l12 * a.x) * (1.0 - a.y) + (l21 * (1.0 - a.x) + l22 * a.x) * a.y;
    farbe = vec4(clamp(rundeGerade(r), 0.0, 255.0));
}
