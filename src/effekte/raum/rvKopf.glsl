// The space-distortion family's shared head. Texture unit 0 and 1 hold the
// same mip copy of the input: `rvMipRand` clamps to the edge, `rvMipSpiegel`
// repeats mirrored (both trilinear, anisotropic). The pass's parameter
// records are `rvP[0]`, `rvP[1]`, ... (a uniform block, not a storage
// buffer: llvmpipe reads storage buffers as zero in the helper invocations
// of a quad, which would break every screen-space derivative along the
// diagonal of the full-screen strip).
layout(binding = 0) uniform sampler2D rvMipRand;
layout(binding = 1) uniform sampler2D rvMipSpiegel;
layout(std140, binding = 1) uniform RvParameter {
    vec4 rvP[26];
};

const float RV_PI = 3.14159265;
const float RV_TAU = 6.28318531;

// A pixel position (target pixels) as a centred coordinate in picture
// heights, y down: x spans [-w/2h, w/2h], y [-0.5, 0.5].
vec2 rvMitte(vec2 px, vec2 g) { return (px - 0.5 * g) / g.y; }
// Back to texture coordinates, and the same for a difference.
vec2 rvUV(vec2 q, vec2 g) { return vec2(q.x * g.y / g.x + 0.5, q.y + 0.5); }
vec2 rvUVd(vec2 d, vec2 g) { return vec2(d.x * g.y / g.x, d.y); }
// Rotation by a radians.
vec2 rvDreh(vec2 p, float a) {
    float c = cos(a), s = sin(a);
    return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
// An angle difference without the 2 pi jump at the seam of atan2.
float rvWinkel(float d) { return d - RV_TAU * rundeWeg(d / RV_TAU); }
// Complex multiplication and division.
vec2 rvKMul(vec2 a, vec2 b) { return vec2(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x); }
vec2 rvKDiv(vec2 a, vec2 b) { return vec2(a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y) / max(dot(b, b), 1e-30); }
// Samples t at the centred position q; dqx, dqy: the change of q per pixel
// step in x and y, which choose the mip level and the anisotropy.
vec3 rvHole(sampler2D t, vec2 q, vec2 dqx, vec2 dqy, vec2 g) {
    return textureGrad(t, rvUV(q, g), rvUVd(dqx, g), rvUVd(dqy, g)).rgb;
}
// The same fetch where the gradients are the same over the whole frame and
// isotropic, rho texels long: at the level they select, log2(rho) (a level
// below 0 magnifies). Much cheaper on a software rasteriser, which would
// otherwise choose the level per pixel.
vec3 rvHoleStufe(sampler2D t, vec2 q, float rho, vec2 g) { return textureLod(t, rvUV(q, g), log2(rho)).rgb; }
// Whole powers by squaring: a software rasteriser makes pow() of two
// transcendentals, and the kernels raise to fixed whole powers only.
float rvHoch5(float x) { float x2 = x * x; return x2 * x2 * x; }
float rvHoch6(float x) { float x2 = x * x; return x2 * x2 * x2; }
float rvHoch8(float x) { float x2 = x * x; float x4 = x2 * x2; return x4 * x4; }
// A rainbow colour for the hue h.
vec3 rvRegenbogen(float h) { return saturate(abs(bruch(h + vec3(0.0, 0.6667, 0.3333)) * 6.0 - 3.0) - 1.0); }
