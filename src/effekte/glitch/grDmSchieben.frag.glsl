// The held picture pushed along the block motion (times the bloom), nearest
// steps; pixels of the fresh blocks show the live input.
#include "grKopf.glsl"
layout(binding = 0) uniform sampler2D mosh;
layout(binding = 1) uniform sampler2D fluss;
layout(binding = 2) uniform sampler2D eingang;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int n = int(d[0].w);
    bool frisch = false;
    for (int k = 1; k <= 5; ++k) {
        ivec2 b = ivec2(d[k].xy);
        frisch = frisch || (k <= n && all(greaterThanEqual(p, b)) && all(lessThanEqual(p, b + 15)));
    }
    ivec2 felder = ivec2(d[0].yz);
    vec2 groesse = vec2(textureSize(mosh, 0));
    ivec2 blockIndex = min(ivec2(floor(vec2(p) * vec2(felder) / groesse)), felder - 1);
    vec2 f = texelFetch(fluss, blockIndex, 0).xy * d[0].x;
    vec3 c = frisch ? grLies(eingang, p) : grLies(mosh, ivec2(roundEven(vec2(p) - f)));
    farbe = vec4(c / 255.0, 1.0);
}
