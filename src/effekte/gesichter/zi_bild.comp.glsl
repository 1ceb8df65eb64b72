// The earlier face, matched per channel to the present face's brightness
// (ratio limited to 0.7...1.4, only with more than 30 mask pixels), and the
// inner face mask as its opacity.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D alt;
layout(binding = 1, rgba32f) uniform writeonly image2D bild;
layout(binding = 2, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) readonly buffer Zaehler { uint z[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 q = g + ivec2(d.box.xy);
    vec3 v = 255.0 * texelFetch(alt, q, 0).rgb;
    if (z[6] > 30u) {
        float n = float(z[6]);
        vec3 mk = vec3(float(z[0]), float(z[1]), float(z[2])) / n;
        vec3 ma = vec3(float(z[3]), float(z[4]), float(z[5])) / n;
        v *= clamp(mk / max(ma, vec3(1.0)), 0.7, 1.4);
    }
    imageStore(bild, q, vec4(v / 255.0, 1.0));
    imageStore(alpha, q, vec4(gs_maske(vec2(g), d, 0.9, 0.14)));
}
