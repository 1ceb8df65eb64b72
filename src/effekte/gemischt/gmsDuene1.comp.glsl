// Sand-Zerfall: each column's dune grows by 0.35 pixels per landed grain and
// takes 30 % of their mean colour; the counters start again from 0.
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer Duene { float duene[]; };
layout(std430, binding = 2) writeonly buffer DueneTmp { float dueneTmp[]; };
layout(std430, binding = 3) buffer DueneFarbe { vec4 dueneFarbe[]; };
layout(std430, binding = 4) buffer Spalten { uint spalten[]; };

void main() {
    uint c = gl_GlobalInvocationID.x;
    if (float(c) >= u.groesse.x) return;
    uint b = 4u * c;
    float n = float(spalten[b]);
    float hoehe = duene[c] + 0.35 * n;
    if (n > 0.0) {
        vec3 mittel = vec3(float(spalten[b + 1u]), float(spalten[b + 2u]), float(spalten[b + 3u])) / n;
        dueneFarbe[c] = vec4(0.7 * dueneFarbe[c].rgb + 0.3 * mittel, 0.0);
    }
    spalten[b] = 0u;
    spalten[b + 1u] = 0u;
    spalten[b + 2u] = 0u;
    spalten[b + 3u] = 0u;
    dueneTmp[c] = hoehe;
}
