// Realistic stage: a frame reduced into a ring slot (mean of four linear samples).
// With nvhsE_ZEILEN defined the slot is a row texture (a 1D array, one layer per row).
// A fragment pass drawn with vhsFlaechig, written with imageStore.
layout(binding = 0) uniform sampler2D quelle;
#ifdef nvhsE_ZEILEN
layout(binding = 1, rgba8) uniform writeonly image1DArray aus;
#else
layout(binding = 1, rgba8) uniform writeonly image2D aus;
#endif

void main() {
    ivec2 g = ivec2(gl_FragCoord.xy);
    ivec2 n = imageSize(aus);
    if (g.x >= n.x || g.y >= n.y) return;
    vec3 c = vec3(0.0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            c += lin(quelle, vec2((float(g.x) + 0.25 + 0.5 * float(i)) / float(n.x),
                                  (float(g.y) + 0.25 + 0.5 * float(j)) / float(n.y))).rgb;
    imageStore(aus, g, vec4(c * 0.25, 1.0));
}
