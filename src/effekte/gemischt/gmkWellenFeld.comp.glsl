// Contour laboratory, waves: rings running outwards from every contour
// (extra.x = frame), their light (cyan-blue, 0..255) and the ripple they
// give the picture, visible near contours and more where contrast is high.
#include "gmKopf.glsl"
#include "gmkRand.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D abstand;
layout(binding = 1) uniform sampler2D kontrast;
layout(binding = 2, rgba32f) uniform writeonly image2D feld;
layout(binding = 3, rgba32f) uniform writeonly image2D overlay;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    float d = texelFetch(abstand, p, 0).r;
    float c = texelFetch(kontrast, p, 0).r;
    float ring = sin(0.34 * d - 0.22 * u.extra.x);
    float sichtbar = exp(-d / 34.0) * (0.2 + 0.8 * clamp(4.0 * c, 0.0, 1.0));
    float licht = clamp((ring + 1.0) / 2.0 * sichtbar, 0.0, 1.0);
    vec2 s = gmkSobel3(abstand, p, gmOhneDeckel);
    imageStore(feld, p, vec4(s * 4.0 * ring * sichtbar, 0.0, 0.0));
    imageStore(overlay, p, vec4(floor(40.0 * licht), floor(205.0 * licht), floor(255.0 * licht), 0.0));
}
