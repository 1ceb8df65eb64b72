// vwf_merken: one thread per particle writes the snapshot; thread 0 also
// writes the header from the state. Buffers: record 1, state 2, particles 3,
// alive flags 4, snapshot 5.
#include "vwf_simkopf.glsl"

layout(local_size_x = 64) in;
layout(std430, binding = 5) writeonly buffer Schnapp { float schnapp[]; };

void main() {
    int i = int(gl_GlobalInvocationID.x);
    if (i == 0) {
        schnapp[0] = Z.zeit;
        schnapp[1] = Z.poolAnzahl;
        schnapp[2] = Z.poolXSumme;
        schnapp[3] = Z.zufluss;
        schnapp[4] = float(Z.lebend);
    }
    if (i >= P.n || 9 + 2 * i >= schnapp.length()) return;
    vec4 t = teilchen[i];
    schnapp[8 + 2 * i] = lebt[i] != 0 ? t.x : -1.0;
    schnapp[9 + 2 * i] = t.y;
}
