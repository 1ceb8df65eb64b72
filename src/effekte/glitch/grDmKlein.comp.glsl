// Quarter-size grey copy: area average of the 15-bit grey, rounded.
#include "grKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, r16f) uniform writeonly image2D klein;
void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    float g = grFlaeche(eingang, p, imageSize(klein), true).x;
    imageStore(klein, p, vec4(rundeWeg(g), 0.0, 0.0, 1.0));
}
