// "ASCII-Kunst", cells: the mean colour of 4 x 4 samples of each cell (cell
// size extra.xy in pixels) and its grey.
#include "dmGemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D bild;
layout(binding = 1, rgba16f) uniform writeonly image2D zellen;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g) || any(greaterThanEqual(g, imageSize(zellen)))) return;
    vec2 z = u.extra.xy;
    vec3 s = vec3(0.0);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) s += lin(bild, (vec2(g) + (vec2(i, j) + 0.5) / 4.0) * z / u.groesse).rgb;
    s /= 16.0;
    imageStore(zellen, g, vec4(s, grau(s)));
}
