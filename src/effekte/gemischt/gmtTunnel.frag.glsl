// Kaleidoskop-Tunnel, the feedback: the previous output turned by extra.z
// degrees and enlarged by 1.04 about the centre, its hue raised by 3 in 8-bit
// HSV, over the kaleidoscope towards the edges (up to 75 %).
#include "gmKopf.glsl"
layout(binding = 0) uniform sampler2D kaleido;
layout(binding = 1) uniform sampler2D rueck;

void main() {
    vec2 p = floor(gl_FragCoord.xy);
    float w = u.groesse.x;
    float h = u.groesse.y;
    vec2 c = vec2(w / 2.0, h / 2.0);
    float th = radians(u.extra.z);
    const float s = 1.04;
    float a = s * cos(th);
    float b = s * sin(th);
    vec2 d = p - c;
    vec2 q = c + vec2(a * d.x - b * d.y, b * d.x + a * d.y) / (s * s);
    ivec3 tunnel = ivec3(rundeWeg(255.0 * gmRemap(rueck, q).rgb));
    ivec3 hsv = gmRgbHsv8(tunnel);
    hsv.x += 3;
    hsv.x -= hsv.x >= 180 ? 180 : 0;
    vec3 tun = vec3(gmHsv8Rgb(hsv));
    vec3 kal = rundeWeg(255.0 * texelFetch(kaleido, ivec2(p), 0).rgb);
    float gewicht = 0.75 * clamp(length(d) / (0.5 * sqrt(w * w + h * h)), 0.0, 1.0);
    // The small lift keeps equal colours whole under float rounding, so a
    // steady picture does not darken through the feedback.
    farbe = vec4(floor(kal * (1.0 - gewicht) + tun * gewicht + 0.001) / 255.0, 1.0);
}
