// The full-screen strip of every draw pass: vertex v has corner
// c = (bit 0, bit 1) of v; uv (0, 0) lands on framebuffer row 0, the top row
// of every texture, so gl_FragCoord is the pixel position of the picture.
layout(location = 0) out vec2 uv;

void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = c;
    gl_Position = vec4(2.0 * c.x - 1.0, 2.0 * c.y - 1.0, 0.0, 1.0);
}
