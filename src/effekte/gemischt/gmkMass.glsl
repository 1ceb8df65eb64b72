// The contour laboratory's distance measure: the 3 x 3 chamfer mask of a
// Euclidean distance transform (1 straight, 1.3693 diagonal, scaled 0.955).
float gmkMass(vec2 a, vec2 b) {
    vec2 d = abs(a - b);
    float kurz = min(d.x, d.y);
    float lang = max(d.x, d.y);
    return 1.3693 * kurz + 0.955 * (lang - kurz);
}
