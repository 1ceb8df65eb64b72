// The realistic camcorder stage's head: the camera record and the Gaussian.
#include "nvhsEKopf.glsl"
layout(std140, binding = 1) uniform Satz { vec4 p[3]; };  // a uniform block: one load for all pixels

float nvhsECC_g(float d, float sigma) { return exp(-d * d / (2.0 * sigma * sigma)); }

// Normalised Gaussian sum of t along `richtung` (one texel) around uv, taps
// -r..r spaced `schritt` texels; r = 0 is one tap of weight 1. With `quadrat`
// each sample is taken to linear light first.
vec3 nvhsECC_falten(sampler2D t, vec2 uv, vec2 richtung, float sigma, float schritt, int r, bool quadrat) {
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int i = -r; i <= r; ++i) {
        float d = float(i) * schritt;
        float k = r == 0 ? 1.0 : nvhsECC_g(d, sigma);
        vec3 c = lin(t, uv + d * richtung).rgb;
        summe += k * (quadrat ? nvhsE_linear(c) : c);
        gewichte += k;
    }
    return summe / gewichte;
}
