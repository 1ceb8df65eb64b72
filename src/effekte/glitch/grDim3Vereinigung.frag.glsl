// The void's circles as a mask of 0 and 1, for the smoothing pass: testing
// every circle once per pixel instead of once per tap.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int n = int(d[0].y);
    float m = 0.0;
    for (int i = 0; i < n; ++i) {
        vec4 k = d[1 + i];
        vec2 v = vec2(p) - k.xy;
        if (dot(v, v) <= k.z * k.z) m = 1.0;
    }
    farbe = vec4(m, 0.0, 0.0, 1.0);
}
