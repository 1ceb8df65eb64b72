// vwf_felder: the mean displacement (from the sigma-3 blur) and the density
// (from the sigma-1.4 blur). Textures: sigma 1.4 0, sigma 3 1, output 2.
#include "vw_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D fein;
layout(binding = 1) uniform sampler2D grob;
layout(binding = 2) writeonly uniform image2D aus;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec4 a = texelFetch(grob, p, 0), b = texelFetch(fein, p, 0);
    float w = max(a.z, 0.0001);
    imageStore(aus, p, vec4(a.x / w, a.y / w, b.z, 0.0));
}
