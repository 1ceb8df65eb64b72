// Bio-Wucherung: the empty state, u = 1 and v = 0 everywhere.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rg32f) uniform writeonly image2D uvZiel;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(uvZiel, p, vec4(1.0, 0.0, 0.0, 0.0));
}
