// Hyperbolic distortion: a radial bend with rotation around a point near the centre.
#include "grKopf.glsl"
#include "grDimKopf.glsl"
layout(binding = 0) uniform sampler2D quelle;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec2 pf = vec2(p);
    vec4 a = d[0], b = d[1];
    float nx = (pf.x - a.x) / b.z, ny = (pf.y - a.y) / b.w;
    float r = sqrt(nx * nx + ny * ny);
    vec2 q = pf;
    if (r > 0.0) {
        float th = atan(ny, nx) + b.x;
        float rd = r + a.z * tanh(4.0 * r) + a.w * (1.0 / (r + 0.1) - 1.0);
        q = vec2(a.x + rd * cos(th) * b.z * b.y, a.y + rd * sin(th) * b.w * b.y);
    }
    farbe = grAus(rundeWeg(grBilinearRefl(quelle, q)));
}
