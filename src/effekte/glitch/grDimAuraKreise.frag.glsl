// The glow's coloured dots on black.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
void main() {
    vec2 p = vec2(ivec2(gl_FragCoord.xy));
    vec3 c = vec3(0.0);
    int n = int(d[0].x);
    for (int i = 0; i < n; ++i) {
        vec4 k = d[1 + i];
        vec2 v = p - k.xy;
        if (dot(v, v) <= k.z * k.z) c = grDimFarbe(k.w);
    }
    farbe = vec4(c / 255.0, 1.0);
}
