// Audio+Video Glitch: on about every second frame the red channel is taken
// from a pixel up to 10 columns and 5 rows away, wrapping at the edges.
layout(binding = 0) uniform sampler2D eingang;

void main() {
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    ivec2 n = textureSize(eingang, 0);
    vec4 c = texelFetch(eingang, p, 0);
    ivec2 d = ivec2(int(floor(20.0 * u.zufall.y)) - 10, int(floor(10.0 * u.zufall.z)) - 5);
    float rot = texelFetch(eingang, modPos(p - d, n), 0).r;
    farbe = u.zufall.x >= 0.5 ? c : vec4(rot, c.g, c.b, c.a);
}
