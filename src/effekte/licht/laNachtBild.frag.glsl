// The intensifier's screen: eyepiece and barrel distortion, honeycomb of the
// fibre plate, phosphor response and colour. w[0] = (phosphor 0 P43 /
// 1 P45, tube 0 monocular / 1 binocular / 2 none).
#include "laHilfen.glsl"
layout(binding = 0) uniform sampler2D signalBild;

void main() {
    float a = laAspekt();
    bool ohneRoehre = w[0].y > 1.5;
    vec2 p = (uv - 0.5) * vec2(a, 1.0);
    float rr;
    if (ohneRoehre)
        rr = length(p) / max(0.5 * sqrt(a * a + 1.0), 0.001) * 0.7;
    else if (w[0].y > 0.5)
        rr = min(length(p - vec2(-0.27, 0.0)), length(p + vec2(-0.27, 0.0))) / 0.46;
    else
        rr = length(p) / 0.49;
    vec2 q = ohneRoehre ? uv : 0.5 + (uv - 0.5) * (1.0 + 0.04 * rr * rr);
    float v = max(lin(signalBild, q).r, 0.0);

    float zelle = max(u.groesse.y / 260.0, 2.0);
    vec2 hp = uv * u.groesse / zelle;
    vec2 sx = vec2(1.0, 1.7320508);
    vec2 h1 = fmodC(hp, sx) - sx / 2.0;
    vec2 h2 = fmodC(hp + sx / 2.0, sx) - sx / 2.0;
    vec2 hz = dot(h1, h1) < dot(h2, h2) ? h1 : h2;
    vec2 ha = abs(hz);
    float kante = smoothstep(0.38, 0.5, max(dot(ha, vec2(0.5, 0.8660254)), ha.x));
    v *= 1.0 - 0.07 * kante;

    float y = 1.0 - exp(-1.25 * v);
    y = y * (1.0 - 0.45 * min(rr * rr, 1.0)) + 0.012;
    vec3 c;
    if (w[0].x < 0.5)
        c = mix(vec3(0.0, 0.012, 0.002), vec3(0.08, 1.0, 0.12), y) + vec3(0.4, 0.15, 0.4) * smoothstep(0.75, 1.0, y);
    else
        c = mix(vec3(0.004, 0.006, 0.01), vec3(0.82, 0.9, 1.0), y);
    if (!ohneRoehre) c *= 1.0 - smoothstep(0.97, 1.0, rr);
    farbe = vec4(laSRGB(c), 1.0);
}
