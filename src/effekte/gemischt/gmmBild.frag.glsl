// Code-Regen: green glyphs 10 x 14 whose brightness follows the cell's
// brightness and the rain's trail, the head glyph white-hot; the strips that
// hold no whole cell stay black. Cell records (glyph, trail, head, 0) at buffer 1.
layout(binding = 0) uniform sampler2D atlas;
layout(binding = 1) uniform sampler2D helligkeit;
layout(std430, binding = 1) readonly buffer Zellen { vec4 zellen[]; };

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 form = textureSize(helligkeit, 0);
    ivec2 zelle = ivec2(p.x / 10, p.y / 14);
    if (zelle.x >= form.x || zelle.y >= form.y) {
        farbe = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 z = zellen[zelle.y * form.x + zelle.x];
    int glyphe = clamp(int(z.x), 0, 49);
    float g = texelFetch(atlas, ivec2(10 * glyphe + p.x % 10, p.y % 14), 0).r;
    float l = texelFetch(helligkeit, zelle, 0).r;
    float staerke = clamp(0.03 + 1.1 * pow(l, 1.4), 0.0, 1.0) * (0.45 + 0.55 * z.y);
    float m = g * staerke;
    vec3 c = vec3(60.0 * m, 255.0 * m, 90.0 * m) + 200.0 * g * z.z;
    farbe = vec4(floor(clamp(c, 0.0, 255.0)) / 255.0, 1.0);
}
