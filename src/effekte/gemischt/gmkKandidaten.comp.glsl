// Contour laboratory, particles: edge cells with a clear gradient append
// their coordinates to the candidate list (in no fixed order). The counter
// may run past the list; only slots inside it are written.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D zust;
layout(binding = 1) uniform sampler2D grad;
layout(std430, binding = 1) readonly buffer Prm { float prm[]; };
layout(std430, binding = 2) writeonly buffer Kandidaten { uvec2 kandidaten[]; };
layout(std430, binding = 3) buffer Zaehler { uint zaehler[]; };

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 g = texelFetch(grad, p, 0).xy;
    bool kandidat = texelFetch(zust, p, 0).r >= 1.5 && sqrt(g.x * g.x + g.y * g.y) / prm[0] > 0.16;
    if (kandidat) {
        uint i = atomicAdd(zaehler[0], 1u);
        if (i < uint(kandidaten.length())) kandidaten[i] = uvec2(p);
    }
}
