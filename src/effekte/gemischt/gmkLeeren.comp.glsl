// Contour laboratory, particles: the trails start as opaque black.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba8) uniform writeonly image2D spuren;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(spuren, p, vec4(0.0, 0.0, 0.0, 1.0));
}
