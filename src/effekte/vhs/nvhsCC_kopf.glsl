// Camcorder: the Gaussian weight of tap i.
float nvhsCC_g(int i, float sigma) { return exp(-float(i * i) / (2.0 * sigma * sigma)); }
// The normalised Gaussian of sigma and radius r around g along `schritt`
// ((1, 0) across, (0, 1) down), borders of the n-sized picture reflected;
// with `hell` only what lies above 190.
vec3 nvhsCC_gauss(sampler2D t, ivec2 g, ivec2 n, ivec2 schritt, float sigma, int r, bool hell) {
    vec3 s = vec3(0.0);
    float G = 0.0;
    for (int i = -r; i <= r; ++i) {
        float gi = nvhsCC_g(i, sigma);
        ivec2 q = g + schritt * i;
        vec3 c = texelFetch(t, ivec2(nvhs_r101(q.x, n.x), nvhs_r101(q.y, n.y)), 0).rgb;
        if (hell) c = max(c - 190.0, 0.0);
        s += c * gi;
        G += gi;
    }
    return s / G;
}
