// The target face with the player's skin: lightness scaled, colour moved and
// spread like the camera's, weighted by how skin-light the pixel is.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D A;
layout(binding = 1, rgba16f) uniform writeonly image2D M;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) readonly buffer Koeffizienten { float koef[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 q = g + ivec2(d.box.xy);
    vec3 farbe = roundEven(255.0 * texelFetch(A, q, 0).rgb);
    if (koef[0] > 0.5) {
        vec3 lab = gs_lab(farbe);
        float L = lab.x * koef[1];
        float haut = clamp(L / max(koef[2], 1.0), 0.0, 1.0);
        vec2 am = vec2(koef[3], koef[4]), fm = vec2(koef[5], koef[6]), spanne = vec2(koef[7], koef[8]);
        vec2 ab = lab.yz + ((lab.yz - am) * (spanne - 1.0) + fm - am) * haut;
        farbe = gs_rgb(floor(clamp(vec3(L, ab), 0.0, 255.0)));
    }
    imageStore(M, q, vec4(farbe / 255.0, 1.0));
}
