// Contour laboratory: border reflection without repeating the edge pixel
// (BORDER_REFLECT_101) for indices less than one side beyond the grid, which
// is all a filter of radius below 16 meets on a grid of at least 16 cells;
// two selects instead of the general reflection's division.
int gmkRand(int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); }

// The 3 x 3 Sobel of the head (gmSobel) with the short reflection; every
// sample first limited to at most `deckel`.
vec2 gmkSobel3(sampler2D t, ivec2 p, float deckel) {
    ivec2 n = textureSize(t, 0);
    int xs[3] = int[3](gmkRand(p.x - 1, n.x), p.x, gmkRand(p.x + 1, n.x));
    int ys[3] = int[3](gmkRand(p.y - 1, n.y), p.y, gmkRand(p.y + 1, n.y));
    float v[9];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) v[j * 3 + i] = min(texelFetch(t, ivec2(xs[i], ys[j]), 0).r, deckel);
    float gx = (v[2] + 2.0 * v[5] + v[8]) - (v[0] + 2.0 * v[3] + v[6]);
    float gy = (v[6] + 2.0 * v[7] + v[8]) - (v[0] + 2.0 * v[1] + v[2]);
    return vec2(gx, gy);
}
