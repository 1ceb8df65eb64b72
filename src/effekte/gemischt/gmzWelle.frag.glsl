// Zeitwelle: each pixel shows the ring frame that lies a wave-shaped share
// of the reachable delay back. extra = (0.03 counter, mode, ring head, fill count).
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2DArray ring;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    vec2 n = vec2(textureSize(ring, 0).xy);
    float nx = float(p.x) / n.x;
    float ny = float(p.y) / n.y;
    float t = u.extra.x;
    int modus = int(u.extra.y + 0.5);
    float dx = nx - 0.5;
    float dy = (ny - 0.5) * n.y / n.x;
    float r = sqrt(dx * dx + dy * dy);
    float d;
    if (modus == 0)
        d = 0.5 + 0.5 * sin(6.2831853 * (1.5 * nx - 0.3 * t));
    else if (modus == 1)
        d = 0.5 + 0.5 * sin(18.0 * r - 2.0 * t);
    else if (modus == 2)
        d = 0.5 + 0.25 * sin(9.0 * nx + t) + 0.25 * sin(7.0 * ny - 1.3 * t);
    else
        d = gmMod(atan2S(dy, dx) / 6.2831853 + 0.5 + 2.0 * r - 0.2 * t, 1.0);
    float g = u.extra.w;
    int verzug = int(trunc(clamp(d * (g - 1.0), 0.0, g - 1.0)));
    int schicht = modPos(int(u.extra.z + 0.5) - verzug, 45);
    farbe = vec4(texelFetch(ring, ivec3(p, schicht), 0).rgb, 1.0);
}
