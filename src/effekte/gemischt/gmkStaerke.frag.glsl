// Contour laboratory: edge strength 0..1, the gradient against the picture's
// reference gradient (its 95th percentile), drawn.
layout(binding = 0) uniform sampler2D grad;
layout(std430, binding = 1) readonly buffer Prm { float prm[]; };

void main() {
    vec2 g = texelFetch(grad, ivec2(floor(gl_FragCoord.xy)), 0).xy;
    farbe = vec4(clamp(sqrt(g.x * g.x + g.y * g.y) / prm[0], 0.0, 1.0));
}
