// The intensifier's signal per texel: photon noise for the light at hand,
// plate gain noise, rare sparks and halos, then phosphor persistence.
// w[0] = (photoelectrons at mean brightness, share of the new frame, first
// frame, seed). Textures: input, halo, previous state, new state.
#include "laHilfen.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D hof;
layout(binding = 2) uniform sampler2D alt;
layout(binding = 3, r16f) uniform writeonly image2D neu;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    vec2 n = vec2(imageSize(neu));
    vec2 uvp = (vec2(p) + 0.5) / n;
    vec2 d = 0.6 / n;
    vec3 c = 0.25 * (laLinear(lin(eingang, uvp + vec2(-d.x, -d.y)).rgb) + laLinear(lin(eingang, uvp + vec2(d.x, -d.y)).rgb) +
                     laLinear(lin(eingang, uvp + vec2(-d.x, d.y)).rgb) + laLinear(lin(eingang, uvp + vec2(d.x, d.y)).rgb));
    vec3 k = vec3(0.5, 0.38, 0.12);
    float m = max(dot(max(z[2].rgb, 0.0), k), 0.001);
    float n0 = w[0].x;
    float lambda = dot(c, k) / m * n0;
    vec2 zelle = floor(vec2(p) / max(1.0, n.y / 720.0));
    uvec3 schluessel = uvec3(uint(zuInt(zelle.x)), uint(zuInt(zelle.y)),
                             uint(zuInt(floor(30.0 * u.zeit))) * 977u + uint(zuInt(w[0].w)) * 7919u);
    float gn = laGauss(schluessel);
    float mcp = max(1.0 + 0.45 * laGauss(schluessel ^ uvec3(0x51ED27u, 0x2545F491u, 0x9E3779B9u)), 0.2);
    float signal = max(lambda + sqrt(lambda + 0.3) * gn, 0.0) * mcp / n0 * 0.38;
    if (laEinheit(laPcg(schluessel + uvec3(17u, 29u, 3u)).x) >= 0.99985) signal += 3.0;
    signal += 0.9 * lin(hof, uvp).r;
    signal = clamp(signal, 0.0, 30.0);
    float wert = w[0].z > 0.5 ? signal : mix(texelFetch(alt, p, 0).r, signal, w[0].y);
    imageStore(neu, p, vec4(wert, 0.0, 0.0, 1.0));
}
