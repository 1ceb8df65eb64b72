// Radial blur towards the source over a share w[0].x of the way; with
// w[0].y > 0 the samples fade with distance (long rays), else they count
// equally (smoothing along the rays). w[0].z = source mode.
#include "laStrahl.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, rgba16f) uniform writeonly image2D ausgabe;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 uvp = (vec2(p) + 0.5) / vec2(imageSize(ausgabe));
    vec2 weg = (laStrahlQuelle(w[0].z) - uvp) * w[0].x;
    vec3 summe = vec3(0.0);
    float gewichte = 0.0;
    for (int i = 0; i < 16; ++i) {
        float f = float(i) / 16.0;
        float g = w[0].y > 0.0 ? exp(-w[0].y * f) * pow(1.0 - f, 1.5) : 1.0;
        summe += g * lin(quelle, uvp + weg * f).rgb;
        gewichte += g;
    }
    imageStore(ausgabe, p, vec4(summe / gewichte, 1.0));
}
