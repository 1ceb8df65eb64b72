// The moving point of the prism's integer cell c at time t, in the cell.
vec2 rvPrismaPunkt(vec2 c, float t) {
    vec2 h = vec2(hash21(c + 0.37), hash21(c + 17.3));
    return 0.5 + 0.36 * sin(t * (0.12 + 0.1 * h) + 6.28318531 * h);
}
