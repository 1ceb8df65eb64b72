// Weak station: vertical roll with a dark bar at the seam, sideways line
// jitter. The entry sets NVHSSS_ZITTERN to 1 for the frames whose jitter
// moves pixels (amount above 0.3), else 0: the frame's choice, made once.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba8) uniform writeonly image2D aus;
layout(std430, binding = 1) readonly buffer Satz { vec4 p[]; };
layout(std430, binding = 2) readonly buffer Zittern { float zittern[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    ivec2 n = imageSize(aus);
    if (!imGitter(g) || g.x >= n.x || g.y >= n.y) return;
    int x = g.x, y = g.y, w = n.x, h = n.y;
    float menge = p[0].x;
    int off = int(p[0].z), balken = int(p[0].w);
    int ys = off >= 0 ? nvhs_mod(y - off, h) : y;
#if NVHSSS_ZITTERN
    float sx = float(x) + zittern[ys] * menge;
    float fx = floor(sx);
    vec3 v = nvhs_u8(mix(nvhs_lies(ein, nvhs_mod(int(fx), w), ys), nvhs_lies(ein, nvhs_mod(int(fx) + 1, w), ys), sx - fx));
#else
    vec3 v = nvhs_lies(ein, x, ys);
#endif
    if (off >= 0 && y >= off && y < min(h, off + balken)) v = nvhs_idiv(v, 5.0);
    nvhs_schreib(aus, g, v);
}
