// The exposure grid's node values, once per node (the main pass mixes four).
#include "grKopf.glsl"
#include "grFilmKnoten.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0, r32f) uniform writeonly image2D knoten;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(knoten, p, vec4(grFilmKnoten(p.y, p.x, imageSize(knoten), d[0].xy), 0.0, 0.0, 1.0));
}
