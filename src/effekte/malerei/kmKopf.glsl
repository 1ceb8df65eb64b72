// The painterly family's shared head: hashes fixed in place, value noise,
// the structure tensor's direction, hatching, the noise tile and the colour
// helpers of the members' output passes. All noise here depends on
// positions only, so strokes, grain and cells stand still while the picture
// moves.

// The published PCG integer hash (wrapping 32-bit arithmetic).
uint kmPcg(uint v) {
    uint s = v * 747796405u + 2891336453u;
    uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
    return (w >> 22u) ^ w;
}

// A value in [0, 1) fixed per lattice point p and channel k.
float kmHash(ivec2 p, int k) {
    uvec2 q = uvec2(p);
    uint h = kmPcg(q.x * 73856093u ^ kmPcg(q.y * 19349663u + uint(k) * 83492791u));
    return float(h >> 8u) / 16777216.0;
}

vec2 kmHash2(ivec2 p, int k) { return vec2(kmHash(p, k), kmHash(p, k + 7919)); }

// Value noise between the lattice points' hashes.
float kmRauschen(vec2 p, int k) {
    vec2 i = floor(p);
    vec2 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    ivec2 a = ivec2(i);
    return mix(mix(kmHash(a, k), kmHash(a + ivec2(1, 0), k), f.x),
               mix(kmHash(a + ivec2(0, 1), k), kmHash(a + ivec2(1, 1), k), f.x), f.y);
}

float kmFbm(vec2 p, int k, int oktaven) {
    float summe = 0.0, gewichte = 0.0, a = 0.5;
    for (int i = 0; i < oktaven; ++i) {
        summe += a * kmRauschen(p, k + 17 * i);
        gewichte += a;
        a *= 0.5;
        p = 2.03 * p + 17.1;
    }
    return summe / gewichte;
}

float kmLuma(vec3 c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

vec3 kmSaettigung(vec3 c, float s) { return max(mix(vec3(kmLuma(c)), c, s), vec3(0.0)); }

// The structure tensor (E, F, G) as (tangent x, tangent y, anisotropy,
// strength); the tangent runs along edges, where the picture changes least.
vec4 kmRichtung(float e, float f, float g) {
    float d = sqrt(max((e - g) * (e - g) + 4.0 * f * f, 0.0));
    float l1 = (e + g + d) * 0.5;
    float l2 = max((e + g - d) * 0.5, 0.0);
    vec2 v = vec2(l1 - e, -f);
    float laenge = length(v);
    v = laenge > 0.000001 ? v / laenge : vec2(0.0, 1.0);
    float a = (l1 - l2) / (l1 + l2 + 0.000001);
    return vec4(v, a, sqrt(max(l1, 0.0)));
}

vec2 kmTangente(vec4 tensor) { return kmRichtung(tensor.x, tensor.y, tensor.z).xy; }

// Parallel lines along the unit direction w: 1 on a line, 0 between.
float kmLinien(vec2 p, vec2 w, float abstand, float breite, float wackeln) {
    float x = dot(p, vec2(-w.y, w.x)) / abstand + wackeln;
    float d = abs(fract(x) - 0.5) * abstand;
    return 1.0 - smoothstep(breite * 0.5 - 0.6, breite * 0.5 + 0.6, d);
}

// Hatching along any direction t, blended from four fixed angles, so the
// lines stay in place while the direction field turns.
float kmSchraffur(vec2 p, vec2 t, float abstand, float breite, float wackeln) {
    float w = atan2S(t.y, t.x);
    float summe = 0.0, gewichte = 0.0;
    for (int k = 0; k < 4; ++k) {
        float a = float(k) * 0.78539816;
        float d = abs(fmodC(abs(w - a) + 1.5707963, 3.14159265) - 1.5707963);
        float g = max(0.0, 1.0 - d / 0.78539816);
        g *= g;
        summe += g * kmLinien(p, vec2(cos(a), sin(a)), abstand, breite, wackeln + 0.37 * float(k));
        gewichte += g;
    }
    return summe / max(gewichte, 0.0001);
}

// The 512 x 512 noise tile, linear and repeating (its pass binds a
// repeating sampler on the tile's unit), with features `zelle` pixels large.
vec4 kmKachel(sampler2D kachel, vec2 p, float zelle) { return textureLod(kachel, p / (512.0 * zelle), 0.0); }

// Four random values of cell z (repeating every 512 cells).
vec4 kmZufall(sampler2D kachel, vec2 z) { return texelFetch(kachel, ivec2(floor(z)) & 511, 0); }

// Three octaves from the tile (mean 0.5).
float kmKachelFbm(sampler2D kachel, vec2 p, float zelle) {
    return 0.55 * kmKachel(kachel, p, zelle).x + 0.3 * kmKachel(kachel, p + 37.0, zelle * 0.5).y +
           0.15 * kmKachel(kachel, p + 91.0, zelle * 0.25).z;
}

// Pigment density: d > 1 darker and more saturated, d < 1 lighter.
vec3 kmPigment(vec3 c, float d) { return saturate(c - (c - c * c) * (d - 1.0)); }

// Hue rotation in YIQ, keeping the luma.
vec3 kmFarbton(vec3 c, float winkel) {
    float y = dot(c, vec3(0.299, 0.587, 0.114));
    float i = dot(c, vec3(0.596, -0.274, -0.322));
    float q = dot(c, vec3(0.211, -0.523, 0.312));
    float cw = cos(winkel), sw = sin(winkel);
    float i2 = i * cw - q * sw;
    float q2 = i * sw + q * cw;
    return max(vec3(y + 0.956 * i2 + 0.621 * q2, y - 0.272 * i2 - 0.647 * q2, y - 1.106 * i2 + 1.703 * q2), vec3(0.0));
}

// Tone against the surroundings lu (0.5 = as bright as the surroundings).
float kmLokalTon(float l, float lu, float verstaerkung, float anteil) {
    float lokal = 0.5 + (l - lu) * verstaerkung;
    return saturate(mix(l, lokal + 0.35 * (lu - 0.5), anteil));
}

// The dark side of an edge from two blur levels, la the finer.
float kmKante(float la, float lb, float schwelle, float breite) {
    return smoothstep(schwelle, schwelle + breite, lb - la);
}

// One direction of the family's Gaussian around texel g (sigma at least
// 0.3, radius min(ceil(2.5 sigma), 20), reads clamped to the source), both
// sides of the centre at once (a recurrence for the weights runs slower on
// llvmpipe than the exp).
vec4 kmGaussLinie(sampler2D von, ivec2 g, ivec2 schritt, float sigma) {
    sigma = max(sigma, 0.3);
    int r = min(int(ceil(2.5 * sigma)), 20);
    ivec2 rand = textureSize(von, 0) - 1;
    float a = 1.0 / (2.0 * sigma * sigma);
    vec4 summe = texelFetch(von, clamp(g, ivec2(0), rand), 0);
    float gewichte = 1.0;
    for (int i = 1; i <= r; ++i) {
        float w = exp(-float(i * i) * a);
        summe += w * (texelFetch(von, clamp(g + schritt * i, ivec2(0), rand), 0) +
                      texelFetch(von, clamp(g - schritt * i, ivec2(0), rand), 0));
        gewichte += 2.0 * w;
    }
    return summe / gewichte;
}

// The reduced copy's texel at mitte: the mean of four linear samples a
// quarter of an analysis texel around it, with its luma in alpha.
vec4 kmVerkleinert(sampler2D eingang, vec2 mitte, vec2 groesse) {
    vec2 d = 0.25 / groesse;
    vec3 c = 0.25 * (lin(eingang, mitte + vec2(-d.x, -d.y)).rgb + lin(eingang, mitte + vec2(d.x, -d.y)).rgb +
                     lin(eingang, mitte + vec2(-d.x, d.y)).rgb + lin(eingang, mitte + vec2(d.x, d.y)).rgb);
    return vec4(c, kmLuma(c));
}
