// Soft-knee highlight extract into a smaller texture. p[0] = (threshold,
// knee, gain, n): per output texel the mean of four input samples +- d input
// pixels diagonally around its centre, d = max(n / 4, 0.5).
#include "fo_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 q = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(q)) return;
    vec4 k = p[0];
    vec2 uv = (vec2(q) + 0.5) / vec2(imageSize(aus));
    vec2 px = 1.0 / vec2(textureSize(bild, 0));
    vec3 mittel = fo_weichBild(bild, uv, px, max(k.w / 4.0, 0.5));
    float m = max(mittel.r, max(mittel.g, mittel.b));
    float r = clamp(m - k.x + k.y, 0.0, 2.0 * k.y);
    r = r * r / (4.0 * k.y + 1e-5);
    float w = max(r, m - k.x) / max(m, 1e-4);
    imageStore(aus, q, vec4(mittel * w * k.z, 1.0));
}
