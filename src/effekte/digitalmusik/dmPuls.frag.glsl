// "Beat-Puls": extra = (zoom, brightening, hue turn, saturation boost). A
// zoom about the centre with a short radial smear (at zoom 1 exactly the
// input), the hue turn, the saturation, a soft-knee brightening and a rim
// that darkens a little while it brightens.
#include "dmGemeinsam.glsl"
layout(binding = 0) uniform sampler2D bild;

void main() {
    float z = u.extra.x - 1.0;
    vec2 d = uv - vec2(0.5);
    vec3 c = 0.55 * lin(bild, d / (1.0 + z) + 0.5).rgb + 0.27 * lin(bild, d / (1.0 + 0.66 * z) + 0.5).rgb +
             0.18 * lin(bild, d / (1.0 + 0.33 * z) + 0.5).rgb;
    c = dmFarbtonDrehen(c, u.extra.z);
    c = mix(vec3(grau(c)), c, 1.0 + u.extra.w);
    float r = length(d * vec2(u.groesse.x / u.groesse.y, 1.0));
    c = c + u.extra.y * (2.0 * c * (1.0 - c) + 0.06);
    c = c * (1.0 - 0.3 * u.extra.y * smoothstep(0.35, 1.0, r));
    farbe = vec4(clamp(c, 0.0, 1.0), 1.0);
}
