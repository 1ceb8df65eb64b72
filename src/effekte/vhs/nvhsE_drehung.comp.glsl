// Realistic stage: the PAL phase error's rotation of each video line (its
// cosine and sine and the saturation loss), once per line instead of once
// per pixel; the playback reads them with the same values it used to make.
#include "nvhsEKopf.glsl"
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer Satz { vec4 P[]; };
layout(std430, binding = 2) readonly buffer Zeilen { vec4 zeilen[]; };
layout(std430, binding = 3) writeonly buffer Drehung { vec4 dreh[]; };

void main() {
    int L = int(gl_GlobalInvocationID.x);
    if (!imGitter(ivec2(L, 0)) || L >= int(P[0].x)) return;
    float phi = P[4].z + zeilen[4 * L + 1].x;
    float rest = ((L & 1) == 1 ? 0.35 : -0.35) * phi;
    dreh[L] = vec4(cos(rest), sin(rest), cos(phi), 0.0);
}
