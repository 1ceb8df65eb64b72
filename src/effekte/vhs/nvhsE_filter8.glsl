// llvmpipe's linear read of an 8-bit texture, by hand: it works in 8.8 fixed
// point. The coordinate times 256 times the side, rounded to even, less 128
// gives the texel (>> 8) and the weight (& 255), each texel clamped to the
// edge; a lerp is a + ((w * (b - a) * 128 + 16384) >> 15) per channel, across
// on both rows, then down; the value is k times float(1 / 255). Whole numbers
// in floats: every step is exact. (VhsEchtFilter8 checks it against the sampler.)
int nvhsE_fest8(float q, int n) { return int(roundEven(q * float(n * 256))) - 128; }
vec3 nvhsE_ganz8(sampler2D t, ivec2 p) { return roundEven(texelFetch(t, p, 0).rgb * 255.0); }
vec3 nvhsE_lerp8(vec3 a, vec3 b, int w) { return a + floor((float(w * 128) * (b - a) + 16384.0) * (1.0 / 32768.0)); }
