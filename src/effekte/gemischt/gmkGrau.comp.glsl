// Contour laboratory: fixed-point grey 0..255 on the analysis grid; a
// smaller grid averages its cells' areas (extra = (W / aw, H / ah, reduced, 0)).
#include "gmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r32f) uniform writeonly image2D grauRoh;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    // A loop that does not run costs nothing on a CPU driver, where both
    // sides of a branch would run.
    vec3 c = texelFetch(eingang, min(p, textureSize(eingang, 0) - 1), 0).rgb;
    for (int k = u.extra.z > 0.5 ? 1 : 0; k > 0; --k) c = gmFlaeche(eingang, p, u.extra.xy).rgb / 255.0;
    imageStore(grauRoh, p, vec4(float(gmGrau8(c))));
}
