// Contour laboratory, particles: the trails fade to 87 % each frame on the
// 8-bit scale, rounded (values 1 to 3 are fixed points).
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, rgba8) uniform image2D spuren;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec3 c = rundeWeg(imageLoad(spuren, p).rgb * 255.0);
    imageStore(spuren, p, vec4(rundeWeg(c * 0.87) / 255.0, 1.0));
}
