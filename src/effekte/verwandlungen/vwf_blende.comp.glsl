// vwf_blende: the frozen scene cross-faded into a picture:
// floor(scene x 255 x (1 - f) + picture x f), alpha 1. Textures: scene 0,
// picture 1 (0..255), output 2; buffer 1: f and three zeros.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D szene;
layout(binding = 1) uniform sampler2D bild;
layout(binding = 2) writeonly uniform image2D aus;
layout(std430, binding = 1) readonly buffer Blende { vec4 blende; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    float f = blende.x;
    vec3 s = texelFetch(szene, min(g, textureSize(szene, 0) - 1), 0).rgb * 255.0;
    vec3 b = texelFetch(bild, min(g, textureSize(bild, 0) - 1), 0).rgb;
    imageStore(aus, g, vec4(floor(s * (1.0 - f) + b * f), 1.0));
}
