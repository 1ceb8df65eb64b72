// Contour laboratory: the Sobel gradient of the blurred grey, and every
// fourth cell each way counted into the gradient histogram (bins of 0.25).
#include "gmKopf.glsl"
#include "gmkRand.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D glatt;
layout(binding = 1, rg32f) uniform writeonly image2D grad;
layout(std430, binding = 1) buffer Phisto { uint phisto[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 g = gmkSobel3(glatt, p, gmOhneDeckel);
    imageStore(grad, p, vec4(g, 0.0, 0.0));
    if ((p.x & 3) == 0 && (p.y & 3) == 0) {
        int fach = min(int(4.0 * sqrt(g.x * g.x + g.y * g.y)), 5999);
        atomicAdd(phisto[fach], 1u);
    }
}
