// The reduced copy as kmVerkleinern, and the raw structure tensor (E, F, G)
// from a Sobel of the input's colour channels at the analysis pitch, with a
// weak fixed base direction that decides the strokes where the picture is
// flat.
#include "kmKopf.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1, rgba8) uniform writeonly image2D halb;
layout(binding = 2, rgba16f) uniform writeonly image2D tensorRoh;

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    vec2 groesse = vec2(imageSize(halb));
    vec2 mitte = (vec2(g) + 0.5) / groesse;
    imageStore(halb, g, kmVerkleinert(eingang, mitte, groesse));

    vec2 s = 1.0 / groesse;
    vec3 a = lin(eingang, mitte + vec2(-s.x, -s.y)).rgb;
    vec3 b = lin(eingang, mitte + vec2(0.0, -s.y)).rgb;
    vec3 cc = lin(eingang, mitte + vec2(s.x, -s.y)).rgb;
    vec3 dd = lin(eingang, mitte + vec2(-s.x, 0.0)).rgb;
    vec3 f = lin(eingang, mitte + vec2(s.x, 0.0)).rgb;
    vec3 gg = lin(eingang, mitte + vec2(-s.x, s.y)).rgb;
    vec3 k = lin(eingang, mitte + vec2(0.0, s.y)).rgb;
    vec3 l = lin(eingang, mitte + vec2(s.x, s.y)).rgb;
    vec3 gx = (cc + 2.0 * f + l - a - 2.0 * dd - gg) * 0.25;
    vec3 gy = (gg + 2.0 * k + l - a - 2.0 * b - cc) * 0.25;

    float w = 0.75 + 1.6 * (kmRauschen(mitte * vec2(u.groesse.x / u.groesse.y, 1.0) * 3.0, 977) - 0.5);
    vec2 n = vec2(-sin(w), cos(w));
    const float e = 0.0015;
    imageStore(tensorRoh, g, vec4(dot(gx, gx) + e * n.x * n.x, dot(gx, gy) + e * n.x * n.y, dot(gy, gy) + e * n.y * n.y, 0.0));
}
