// "Digital & Musik gemeinsam": the block in front of every kernel of the
// family. step, smoothstep, mix and fract are GLSL's own, which match the
// family's definitions (step(e, x) is 1 when x >= e).

// A fixed hash of a position, in [0, 1).
float dmHash(vec2 p) {
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

// The fully saturated colour of hue h (turns, 0 = red).
vec3 dmFarbton(float h) {
    return clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
}

// Turns c about the grey diagonal by w radians; brightness stays about the same.
vec3 dmFarbtonDrehen(vec3 c, float w) {
    const vec3 k = vec3(0.57735, 0.57735, 0.57735);
    float cw = cos(w);
    return c * cw + cross(k, c) * sin(w) + k * dot(k, c) * (1.0 - cw);
}

float dmMaxKanal(vec3 c) { return max(c.r, max(c.g, c.b)); }
