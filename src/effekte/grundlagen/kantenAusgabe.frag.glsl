// White where the hysteresis left a strong pixel, else black.
layout(binding = 0) uniform sampler2D karte;

void main() {
    farbe = nah(karte, uv).r > 0.75 ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
