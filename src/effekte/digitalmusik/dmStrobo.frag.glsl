// "Stroboskop": extra = (flash strength, kind, flash number, -). White,
// one of four colours in turn, the negative, or black.
#include "dmGemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

const vec3 kFarben[4] = vec3[4](vec3(0.3, 0.9, 1.0), vec3(1.0, 0.4, 1.0), vec3(1.0, 1.0, 0.45), vec3(0.5, 1.0, 0.5));

void main() {
    vec3 c = lin(bild, uv).rgb;
    int art = int(u.extra.y);
    vec3 z;
    if (art == 0)
        z = vec3(1.0);
    else if (art == 1)
        z = kFarben[zuInt(u.extra.z) & 3];
    else if (art == 2)
        z = 1.0 - c;
    else
        z = vec3(0.0);
    farbe = vec4(mix(c, z, u.extra.x), 1.0);
}
