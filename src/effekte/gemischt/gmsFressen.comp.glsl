// Sand-Zerfall: the holes fade.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, r32f) uniform image2D gefressen;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(gefressen, p, vec4(0.93 * imageLoad(gefressen, p).r));
}
