// The prelude in front of every kernel. The program puts "#version 430 core"
// and one of VINDORA_FRAGMENT, VINDORA_COMPUTE, VINDORA_VERTEX before it.
//
// Bindings: uniform block 0 is the frame's record `u`; texture i of a pass
// is sampler unit i (with linear filtering, clamped to the edge) and, in a
// compute pass, also image unit i; storage buffers 1, 2, ... are the pass's
// buffer list. Every texture is "row 0 = top"; in a fragment pass
// gl_FragCoord.xy is the pixel position and `uv` (0, 0) the top-left corner.

layout(std140, binding = 0) uniform EffektUniforms {
    vec2 groesse;   // target width, height in pixels
    float zeit;     // chain time in seconds
    int bild;       // frame counter
    float pegel;
    float bass;
    float mitte;
    float hoehen;
    vec4 zufall;    // four fresh random numbers in [0, 1]
    vec4 extra;     // per-pass parameters
} u;

#ifdef VINDORA_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 farbe;
#endif

#ifdef VINDORA_COMPUTE
// The exact thread count of the pass; whole groups run, so every kernel
// guards its writes with imGitter (and never returns before a barrier()).
uniform uvec2 effektGitter;
bool imGitter(ivec2 p) {
    return p.x >= 0 && p.y >= 0 && uint(p.x) < effektGitter.x && uint(p.y) < effektGitter.y;
}
#endif

// ---- Rounding and integer helpers: GLSL leaves these cases open. ----

// Half away from zero (the design's "round"); GLSL round() may go to even.
float rundeWeg(float x) { return sign(x) * floor(abs(x) + 0.5); }
vec2 rundeWeg(vec2 x) { return sign(x) * floor(abs(x) + 0.5); }
vec3 rundeWeg(vec3 x) { return sign(x) * floor(abs(x) + 0.5); }
vec4 rundeWeg(vec4 x) { return sign(x) * floor(abs(x) + 0.5); }
// Half to even (the design's "rint").
float rundeGerade(float x) { return roundEven(x); }
vec3 rundeGerade(vec3 x) { return roundEven(x); }
// C's fmod: the remainder keeps the sign of x.
float fmodC(float x, float y) { return x - y * trunc(x / y); }
vec2 fmodC(vec2 x, vec2 y) { return x - y * trunc(x / y); }
// x - floor(x), never 1.0 (tiny negative x would give exactly 1.0).
float bruch(float x) { return min(fract(x), 0.99999994); }
vec2 bruch(vec2 x) { return min(fract(x), vec2(0.99999994)); }
vec3 bruch(vec3 x) { return min(fract(x), vec3(0.99999994)); }
// C's integer division and remainder (toward zero); GLSL leaves negative
// operands undefined.
int divC(int a, int b) { int q = abs(a) / abs(b); return ((a < 0) != (b < 0)) ? -q : q; }
int modC(int a, int b) { int r = abs(a) % abs(b); return a < 0 ? -r : r; }
// Remainder in [0, |b|).
int modPos(int a, int b) { int r = modC(a, b); return r < 0 ? r + abs(b) : r; }
ivec2 modPos(ivec2 a, ivec2 b) { return ivec2(modPos(a.x, b.x), modPos(a.y, b.y)); }
// atan2 with atan(0, 0) = 0.
float atan2S(float y, float x) { return (x == 0.0 && y == 0.0) ? 0.0 : atan(y, x); }
// Float to integer toward zero, saturating; NaN gives 0.
int zuInt(float x) { return isnan(x) ? 0 : int(clamp(trunc(x), -2147483648.0, 2147483520.0)); }
uint zuUint(float x) { return isnan(x) ? 0u : uint(clamp(trunc(x), 0.0, 4294967040.0)); }
float saturate(float x) { return clamp(x, 0.0, 1.0); }
vec2 saturate(vec2 x) { return clamp(x, 0.0, 1.0); }
vec3 saturate(vec3 x) { return clamp(x, 0.0, 1.0); }
vec4 saturate(vec4 x) { return clamp(x, 0.0, 1.0); }

// ---- Sampling: the design's samplers as functions on a bound texture. ----

// Linear, clamped to the edge (the sampler object bound with every texture).
vec4 lin(sampler2D t, vec2 p) { return textureLod(t, p, 0.0); }
// Nearest, clamped to the edge.
vec4 nah(sampler2D t, vec2 p) {
    ivec2 n = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(floor(p * vec2(n))), ivec2(0), n - 1), 0);
}
vec4 _bilinear(sampler2D t, vec2 p, int art) {
    ivec2 n = textureSize(t, 0);
    vec2 q = p * vec2(n) - 0.5;
    ivec2 i0 = ivec2(floor(q));
    vec2 f = q - floor(q);
    ivec2 k[4] = ivec2[4](i0, i0 + ivec2(1, 0), i0 + ivec2(0, 1), i0 + ivec2(1, 1));
    vec4 w[4];
    for (int j = 0; j < 4; ++j) {
        ivec2 c = k[j];
        if (art == 0) {
            c = modPos(c, n);
        } else if (art == 1) {
            ivec2 m = modPos(c, 2 * n);
            c = ivec2(m.x >= n.x ? 2 * n.x - 1 - m.x : m.x, m.y >= n.y ? 2 * n.y - 1 - m.y : m.y);
        }
        bool aussen = any(lessThan(c, ivec2(0))) || any(greaterThanEqual(c, n));
        w[j] = aussen ? vec4(0.0) : texelFetch(t, c, 0);
    }
    return mix(mix(w[0], w[1], f.x), mix(w[2], w[3], f.x), f.y);
}
// Linear, repeating.
vec4 wdh(sampler2D t, vec2 p) { return _bilinear(t, p, 0); }
// Linear, mirrored repeat.
vec4 spiegel(sampler2D t, vec2 p) { return _bilinear(t, p, 1); }
// Linear, transparent black outside the picture.
vec4 randNull(sampler2D t, vec2 p) { return _bilinear(t, p, 2); }

// ---- Small shared functions. ----

float grau(vec3 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

float hash21(vec2 p) {
    p = bruch(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return bruch(p.x * p.y);
}

float rauschen(vec2 p) {
    vec2 i = floor(p);
    vec2 f = bruch(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash21(i), hash21(i + vec2(1.0, 0.0)), f.x),
               mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), f.x), f.y);
}
