// Strength of an effect: texture 0 (unprocessed) mixed towards texture 1
// (processed) by extra.x.
layout(binding = 0) uniform sampler2D vorher;
layout(binding = 1) uniform sampler2D nachher;

void main() {
    vec3 a = lin(vorher, uv).rgb;
    vec3 b = lin(nachher, uv).rgb;
    farbe = vec4(mix(a, b, saturate(u.extra.x)), 1.0);
}
