// Copies texture 0 into the target (scaled to it), opaque.
layout(binding = 0) uniform sampler2D bild;

void main() {
    farbe = vec4(lin(bild, uv).rgb, 1.0);
}
