// Separable 9-tap Gaussian along w[0].xy (in output texels), all channels.
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba16f) uniform writeonly image2D ausgabe;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    const float gewicht[5] = float[5](0.2270, 0.1945, 0.1216, 0.0540, 0.0162);
    vec2 n = vec2(imageSize(ausgabe));
    vec2 mitte = (vec2(p) + 0.5) / n;
    vec2 schritt = w[0].xy / n;
    vec4 summe = gewicht[0] * lin(quelle, mitte);
    for (int k = 1; k < 5; ++k)
        summe += gewicht[k] * (lin(quelle, mitte + float(k) * schritt) + lin(quelle, mitte - float(k) * schritt));
    imageStore(ausgabe, p, summe);
}
