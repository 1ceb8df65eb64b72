// Downscale in linear light: 16 samples per output texel; alpha is the
// brightness value (0.6 mean luminance + 0.4 brightest sample), so large
// bright areas count more than single glints.
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba16f) uniform writeonly image2D ausgabe;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 n = vec2(imageSize(ausgabe));
    vec2 mitte = (vec2(p) + 0.5) / n;
    vec3 summe = vec3(0.0);
    float hellste = 0.0;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            vec2 versatz = (vec2(float(i), float(j)) - 1.5) * 0.25 / n;
            vec3 c = laLinear(lin(eingang, mitte + versatz).rgb);
            summe += c;
            hellste = max(hellste, laLum(c));
        }
    vec3 mittel = summe / 16.0;
    imageStore(ausgabe, p, vec4(mittel, 0.6 * laLum(mittel) + 0.4 * hellste));
}
