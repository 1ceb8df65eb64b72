// vwf_kasten: the work groups of the passes that only the liquid needs, from
// the extent that vwf_feld found. Buffer 1 (ints): 0-3 the maxima of -x, x,
// -y and y; 4-6 the surface's groups over that rectangle; 8-10 and 12-15
// the depth blur's pass across (groups; first x, y, last x, y), 16-18 and
// 20-23 its pass down. The surface reads the blurred depth one pixel round
// its rectangle, and the pass down reaches `radius` rows further across.
// u.extra = (picture width, height, radius of the depth blur, 0). No
// liquid: no groups.
#include "vw_kopf.glsl"

layout(local_size_x = 1) in;
layout(std430, binding = 1) buffer Kasten { int kasten[]; };

// The group size of the surface and the blur, and the outputs a thread of
// the blur makes (vwfJe of vwf_fenster.glsl).
const int vwfKastenGruppe = 16;
const int vwfKastenJe = 8;

int vwfKastenTeile(int n, int je) { return (n + je - 1) / je; }

void main() {
    int w = int(u.extra.x), h = int(u.extra.y), radius = int(u.extra.z);
    bool leer = kasten[1] < -kasten[0] || kasten[3] < -kasten[2];
    int x0 = -kasten[0], x1 = kasten[1], y0 = -kasten[2], y1 = kasten[3];
    kasten[4] = leer ? 0 : vwfKastenTeile(x1 - x0 + 1, vwfKastenGruppe);
    kasten[5] = leer ? 0 : vwfKastenTeile(y1 - y0 + 1, vwfKastenGruppe);
    kasten[6] = 1;
    int bx0 = max(x0 - 1, 0), bx1 = min(x1 + 1, w - 1);
    int qy0 = max(y0 - 1 - radius, 0), qy1 = min(y1 + 1 + radius, h - 1);
    int ry0 = max(y0 - 1, 0), ry1 = min(y1 + 1, h - 1);
    int b = bx1 - bx0 + 1;
    kasten[8] = leer ? 0 : vwfKastenTeile(vwfKastenTeile(b, vwfKastenJe), vwfKastenGruppe);
    kasten[9] = leer ? 0 : vwfKastenTeile(qy1 - qy0 + 1, vwfKastenGruppe);
    kasten[10] = 1;
    kasten[12] = bx0;
    kasten[13] = qy0;
    kasten[14] = bx1;
    kasten[15] = qy1;
    kasten[16] = leer ? 0 : vwfKastenTeile(b, vwfKastenGruppe);
    kasten[17] = leer ? 0 : vwfKastenTeile(vwfKastenTeile(ry1 - ry0 + 1, vwfKastenJe), vwfKastenGruppe);
    kasten[18] = 1;
    kasten[20] = bx0;
    kasten[21] = ry0;
    kasten[22] = bx1;
    kasten[23] = ry1;
}
