// vwp_tarnung: the background refracted through the person's relief (a
// Sobel gradient of the smoothed height, with a shimmer), a rim glow, the
// front that switches it on, the glitch blocks and the sparks.
// Textures: live picture 0 (0..1), scene data t1 1, background 2 (0..255),
// smoothed height 3, glitch noise 4, sparks 5, result 6 (written, 0..255).
#include "vwp_kopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D t1;
layout(binding = 2) uniform sampler2D hinten;
layout(binding = 3) uniform sampler2D hoehe;
layout(binding = 4) uniform sampler2D rauschFeld;
layout(binding = 5) uniform sampler2D funken;
layout(binding = 6) writeonly uniform image2D ergebnis;

void main() {
    ivec2 ip = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(ip)) return;
    int x = ip.x, y = ip.y;
    // Neighbours reflected at the edges (reflect-101).
    float gx = ((vwR(hoehe, x + 1, y - 1) + 2.0 * vwR(hoehe, x + 1, y) + vwR(hoehe, x + 1, y + 1)) -
                (vwR(hoehe, x - 1, y - 1) + 2.0 * vwR(hoehe, x - 1, y) + vwR(hoehe, x - 1, y + 1))) * 0.125;
    float gy = ((vwR(hoehe, x - 1, y + 1) + 2.0 * vwR(hoehe, x, y + 1) + vwR(hoehe, x + 1, y + 1)) -
                (vwR(hoehe, x - 1, y - 1) + 2.0 * vwR(hoehe, x, y - 1) + vwR(hoehe, x + 1, y - 1))) * 0.125;
    float phase = vwR(hoehe, x, y) * 0.35 + float(y) * 0.045 - P.jetzt * 4.0;
    float staerke = P.groesse.x / 90.0;
    float dx = gx * staerke * 2.2 + sin(phase) * staerke * 0.5;
    float dy = gy * staerke * 2.2 + cos(phase * 1.3) * staerke * 0.5;
    // Each colour bent a little differently.
    vec2 p = vec2(ip);
    vec3 gebrochen = vec3(vwRemap(hinten, vwSpiegel, p + vec2(dx, dy) * 1.12).r,
                          vwRemap(hinten, vwSpiegel, p + vec2(dx, dy)).g,
                          vwRemap(hinten, vwSpiegel, p + vec2(dx, dy) * 0.88).b);
    vec4 f = texelFetch(t1, ip, 0);
    float rand = clamp(f.r - f.b, 0.0, 1.0) * (1.0 + 0.5 * sin(2.0 * phase));
    vec3 bild = texelFetch(klein, ip, 0).rgb * 255.0;
    vec3 tarn = gebrochen * 0.93 + bild * 0.05 + rand * vec3(20.0, 30.0, 36.0);
    float an = clamp((P.front - float(y)) / (0.08 * P.groesse.y), 0.0, 1.0);
    if (P.glitch != 0 && vwUV(rauschFeld, vwLin, (p + 0.5) / P.groesse).r <= 0.45) an = 0.0;
    float alpha = f.r * an;
    vec3 res = bild * (1.0 - alpha) + tarn * alpha;
    if (P.funken != 0) res += texelFetch(funken, ip, 0).r * vec3(150.0, 210.0, 255.0);
    imageStore(ergebnis, ip, vec4(floor(clamp(res, 0.0, 255.0)), 1.0));
}
