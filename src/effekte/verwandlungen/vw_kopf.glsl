// The head of every transformation kernel: the family's samplers and small
// functions. Samplers are selected by number (GL binds sampler objects per
// unit, not per read); every sampler filters by hand so that all of them
// weigh texels alike on every driver.

const int vwLin = 0;      // linear, clamped to the edge
const int vwNull = 1;     // linear, transparent black outside
const int vwWrap = 2;     // linear, repeating
const int vwSpiegel = 3;  // linear, mirrored repeat
const int vwNah = 4;      // nearest, clamped to the edge

// Whole-number remainder into [0, n), in float arithmetic (exact for the
// small integers of texel indices; a vector integer modulo is slow on a CPU
// driver).
ivec2 vwRest(ivec2 c, ivec2 n) {
    ivec2 r = c - n * ivec2(floor(vec2(c) / vec2(n)));
    return clamp(r, ivec2(0), n - 1);
}

// Bilinear read at pixel position q (whole numbers are texel centres).
vec4 vwBilinear(sampler2D t, vec2 q, int art) {
    ivec2 n = textureSize(t, 0);
    ivec2 i0 = ivec2(floor(q));
    vec2 f = q - floor(q);
    ivec2 k[4] = ivec2[4](i0, i0 + ivec2(1, 0), i0 + ivec2(0, 1), i0 + ivec2(1, 1));
    vec4 w[4];
    for (int j = 0; j < 4; ++j) {
        ivec2 c = k[j];
        bool aussen = false;
        if (art == vwWrap) {
            c = vwRest(c, n);
        } else if (art == vwSpiegel) {
            ivec2 m = vwRest(c, 2 * n);
            c = ivec2(m.x >= n.x ? 2 * n.x - 1 - m.x : m.x, m.y >= n.y ? 2 * n.y - 1 - m.y : m.y);
        } else if (art == vwNull) {
            aussen = any(lessThan(c, ivec2(0))) || any(greaterThanEqual(c, n));
            c = clamp(c, ivec2(0), n - 1);
        } else {
            c = clamp(c, ivec2(0), n - 1);
        }
        w[j] = aussen ? vec4(0.0) : texelFetch(t, c, 0);
    }
    return mix(mix(w[0], w[1], f.x), mix(w[2], w[3], f.x), f.y);
}

// Texture t with sampler s at pixel position p, whole numbers at pixel
// centres (the convention of an OpenCV remap).
vec4 vwRemap(sampler2D t, int s, vec2 p) {
    if (s == vwNah) {
        ivec2 n = textureSize(t, 0);
        return texelFetch(t, clamp(ivec2(floor(p + 0.5)), ivec2(0), n - 1), 0);
    }
    // Far-off positions stay far off without overflowing the integer index.
    return vwBilinear(t, clamp(p, vec2(-1.0e6), vec2(1.0e6)), s);
}

// Texture t at normalised coordinate uv (0, 0 the top-left corner).
vec4 vwUV(sampler2D t, int s, vec2 uv) { return vwRemap(t, s, uv * vec2(textureSize(t, 0)) - 0.5); }

// Smoothstep of v clamped to 0..1.
float vwGlatt(float v) {
    v = clamp(v, 0.0, 1.0);
    return v * v * (3.0 - 2.0 * v);
}

// Border index by reflection without repeating the edge pixel (OpenCV's
// reflect-101): at most 8 reflections, then clamped; 0 when n <= 1.
int vwSpiegel101(int i, int n) {
    if (n <= 1) return 0;
    // Inside the picture the loop ends at once; only edge taps reflect.
    for (int k = 0; k < 8 && (i < 0 || i >= n); ++k) i = i < 0 ? -i : 2 * n - 2 - i;
    return clamp(i, 0, n - 1);
}

ivec2 vwSpiegel101(ivec2 p, ivec2 n) { return ivec2(vwSpiegel101(p.x, n.x), vwSpiegel101(p.y, n.y)); }

// The red channel of texel (x, y), both coordinates reflected.
float vwR(sampler2D t, int x, int y) { return texelFetch(t, vwSpiegel101(ivec2(x, y), textureSize(t, 0)), 0).r; }

// A pseudo-random number in [0, 1) from three integers.
float vwHash(uint a, uint b, uint c) {
    uint h = a * 747796405u + b * 2891336453u + c * 1181783497u + 12345u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / 16777216.0;
}
