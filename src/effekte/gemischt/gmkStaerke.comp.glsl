// Contour laboratory: edge strength 0..1, the gradient against the picture's
// reference gradient (its 95th percentile).
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D grad;
layout(binding = 1, r32f) uniform writeonly image2D staerke;
layout(std430, binding = 1) readonly buffer Prm { float prm[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 g = texelFetch(grad, p, 0).xy;
    imageStore(staerke, p, vec4(clamp(sqrt(g.x * g.x + g.y * g.y) / prm[0], 0.0, 1.0)));
}
