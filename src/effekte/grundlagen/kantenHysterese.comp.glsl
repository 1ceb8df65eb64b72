// One tile-local hysteresis pass: the 16 x 16 tile and a one-pixel ring in
// shared memory as classes 2 (strong), 1 (candidate), 0; up to 24 steps in
// which every candidate next to a strong cell becomes strong, ending early
// when a step changes nothing. Strength crosses a tile border by one pixel
// per pass. Every thread reaches every barrier; only the writes are guarded.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D quelle;
layout(binding = 1, r8) uniform writeonly image2D ziel;

shared int klasse[18 * 18];
shared int geaendert;

int klasseVon(ivec2 q) {
    ivec2 n = textureSize(quelle, 0);
    if (any(lessThan(q, ivec2(0))) || any(greaterThanEqual(q, n))) return 0;
    float v = texelFetch(quelle, q, 0).r;
    return v > 0.75 ? 2 : (v > 0.25 ? 1 : 0);
}

void main() {
    ivec2 ursprung = ivec2(gl_WorkGroupID.xy) * 16 - 1;
    uint lid = gl_LocalInvocationIndex;
    for (uint k = lid; k < 324u; k += 256u) klasse[k] = klasseVon(ursprung + ivec2(int(k % 18u), int(k / 18u)));
    memoryBarrierShared();
    barrier();

    ivec2 l = ivec2(gl_LocalInvocationID.xy) + 1;
    int ich = l.y * 18 + l.x;
    for (int schritt = 0; schritt < 24; ++schritt) {
        if (lid == 0u) geaendert = 0;
        bool wird = false;
        if (klasse[ich] == 1) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (klasse[ich + dy * 18 + dx] == 2) wird = true;
        }
        memoryBarrierShared();
        barrier();
        if (wird) {
            klasse[ich] = 2;
            geaendert = 1;
        }
        memoryBarrierShared();
        barrier();
        bool weiter = geaendert != 0;
        memoryBarrierShared();
        barrier();
        if (!weiter) break;
    }

    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (imGitter(p)) {
        int c = klasse[ich];
        imageStore(ziel, p, vec4(c == 2 ? 1.0 : (c == 1 ? 0.5 : 0.0)));
    }
}
