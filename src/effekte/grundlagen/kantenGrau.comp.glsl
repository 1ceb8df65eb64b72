// Grey 0...255 as a whole number, OpenCV's 15-bit fixed-point RGB to grey.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r16f) uniform writeonly image2D grauBild;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    ivec3 c = ivec3(rundeWeg(255.0 * texelFetch(eingang, p, 0).rgb));
    int g = (9798 * c.r + 19235 * c.g + 3735 * c.b + 16384) >> 15;
    imageStore(grauBild, p, vec4(float(g)));
}
