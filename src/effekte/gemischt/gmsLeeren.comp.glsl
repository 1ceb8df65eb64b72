// Sand-Zerfall: clears a texture of any format.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform writeonly image2D ziel;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(ziel, p, vec4(0.0));
}
