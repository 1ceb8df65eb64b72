// The working copy "klein": area averaging of the input to 8-bit steps (as
// the INTER_AREA downscale); a plain copy when the sizes agree.
#include "gs_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba8) uniform writeonly image2D klein;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 n = textureSize(eingang, 0);
    ivec2 k = imageSize(klein);
    if (n == k) {
        imageStore(klein, g, vec4(texelFetch(eingang, g, 0).rgb, 1.0));
        return;
    }
    float W = float(n.x), H = float(n.y);
    float sx = W / float(k.x), sy = H / float(k.y);
    float ax = float(g.x) * sx, bx = min(ax + sx, W);
    float ay = float(g.y) * sy, by = min(ay + sy, H);
    vec3 summe = vec3(0.0);
    float gewicht = 0.0;
    for (int y = int(floor(ay)); float(y) < by; ++y) {
        float oy = min(by, float(y + 1)) - max(ay, float(y));
        if (oy <= 0.001) continue;
        for (int x = int(floor(ax)); float(x) < bx; ++x) {
            float ox = min(bx, float(x + 1)) - max(ax, float(x));
            if (ox <= 0.001) continue;
            summe += texelFetch(eingang, ivec2(x, y), 0).rgb * (ox * oy);
            gewicht += ox * oy;
        }
    }
    vec3 c = gewicht > 0.0 ? summe / gewicht : vec3(0.0);
    imageStore(klein, g, vec4(roundEven(255.0 * c) / 255.0, 1.0));
}
