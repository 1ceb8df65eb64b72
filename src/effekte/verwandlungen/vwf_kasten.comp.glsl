// vwf_kasten: the work groups of the surface pass from the extent of the
// liquid that vwf_feld found (buffer 1: the maxima of -x, x, -y and y, then
// the three group counts of the indirect dispatch). No liquid: no groups.
#include "vw_kopf.glsl"

layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Kasten { int kasten[]; };

// The surface's group size.
const int vwfKastenGruppe = 16;

void main() {
    bool leer = kasten[1] < -kasten[0] || kasten[3] < -kasten[2];
    int b = kasten[1] + kasten[0] + 1, h = kasten[3] + kasten[2] + 1;
    kasten[4] = leer ? 0 : (b + vwfKastenGruppe - 1) / vwfKastenGruppe;
    kasten[5] = leer ? 0 : (h + vwfKastenGruppe - 1) / vwfKastenGruppe;
    kasten[6] = 1;
}
