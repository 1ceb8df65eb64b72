// "Beat-Stotterer": a replayed frame; extra = (red-blue split in pixels,
// flash, mirror, -).
#include "dmGemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    vec2 st = uv;
    if (u.extra.z > 0.5) st.x = 1.0 - st.x;
    float v = u.extra.x / u.groesse.x;
    vec3 c = vec3(lin(bild, st + vec2(v, 0.0)).r, lin(bild, st).g, lin(bild, st - vec2(v, 0.0)).b);
    c = c + 0.35 * u.extra.y;
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
