// Contour laboratory: fixed-point grey 0..255 on the analysis grid, drawn; a
// smaller grid averages its cells' areas (extra = (W / aw, H / ah, reduced, 0)).
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D eingang;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    // A loop that does not run costs nothing on a CPU driver, where both
    // sides of a branch would run.
    vec3 c = texelFetch(eingang, min(p, textureSize(eingang, 0) - 1), 0).rgb;
    for (int k = u.extra.z > 0.5 ? 1 : 0; k > 0; --k) c = gmFlaeche(eingang, p, u.extra.xy).rgb / 255.0;
    farbe = vec4(float(gmGrau8(c)));
}
