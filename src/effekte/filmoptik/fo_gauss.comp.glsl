// One direction of a Gaussian blur, p[0] = (direction x, y, sigma in pixels,
// -): the centre tap, then neighbour pairs (i, i + 1) read as one linear
// sample each side between the two pixels.
#include "fo_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D ein;
layout(binding = 1, rgba16f) uniform writeonly image2D aus;

void main() {
    ivec2 q = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(q)) return;
    vec2 richtung = p[0].xy;
    float sigma = max(p[0].z, 0.3);
    int r = int(min(ceil(2.5 * sigma), 40.0));
    vec2 uv = (vec2(q) + 0.5) / vec2(imageSize(aus));
    vec2 schritt = richtung / vec2(textureSize(ein, 0));
    float nenner = 2.0 * sigma * sigma;
    vec3 summe = lin(ein, uv).rgb;
    float gewicht = 1.0;
    for (int i = 1; i <= r; i += 2) {
        float w0 = exp(-float(i * i) / nenner);
        float w1 = exp(-float((i + 1) * (i + 1)) / nenner);
        float o = float(i) + w1 / (w0 + w1);
        summe += (lin(ein, uv + o * schritt).rgb + lin(ein, uv - o * schritt).rgb) * (w0 + w1);
        gewicht += 2.0 * (w0 + w1);
    }
    imageStore(aus, q, vec4(summe / gewicht, 1.0));
}
