// Composites the crop's picture ("bild") with its opacity ("alpha"), both at
// working size, into the full-size output inside the crop (u.extra =
// x0, y0, x1, y1 in working pixels), in 8-bit steps.
#include "gs_gemeinsam.glsl"
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D bild;
layout(binding = 2) uniform sampler2D alpha;

void main() {
    vec2 P = floor(gl_FragCoord.xy);
    vec3 f = texelFetch(eingang, ivec2(P), 0).rgb;
    float W = u.groesse.x, H = u.groesse.y;
    vec2 n = vec2(textureSize(bild, 0));
    float sx = W / n.x, sy = H / n.y;
    vec4 e = u.extra;
    float X0 = roundEven(e.x * sx), Y0 = roundEven(e.y * sy);
    float X1 = min(W, roundEven(e.z * sx)), Y1 = min(H, roundEven(e.w * sy));
    if (X1 - X0 < 2.0 || Y1 - Y0 < 2.0 || P.x < X0 || P.x >= X1 || P.y < Y0 || P.y >= Y1) {
        farbe = vec4(f, 1.0);
        return;
    }
    vec4 r = vec4(e.x, e.y, e.z - e.x, e.w - e.y);
    vec2 q = (P - vec2(X0, Y0) + 0.5) * vec2(r.z / (X1 - X0), r.w / (Y1 - Y0)) - 0.5;
    vec3 b = 255.0 * gs_bilinearKlemm(bild, q, r).rgb;
    float a = gs_bilinearKlemm(alpha, q, r).r;
    vec3 reg = roundEven(255.0 * f);
    farbe = vec4(floor(clamp(reg + (b - reg) * a, 0.0, 255.0) + 0.001) / 255.0, 1.0);
}
