// Contour laboratory: every edge cell is its own seed; the rest have none (-1, -1).
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D zust;
layout(binding = 1, rg32f) uniform writeonly image2D saat;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    bool kante = texelFetch(zust, p, 0).r > 1.5;
    imageStore(saat, p, vec4(kante ? vec2(p) : vec2(-1.0), 0.0, 0.0));
}
