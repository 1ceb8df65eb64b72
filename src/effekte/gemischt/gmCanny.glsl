// The family's Canny on a grey picture 0..255 (L1 magnitude, as OpenCV's
// Canny with aperture 3), one kernel per pass. Each member has its own three
// entries, named with its prefix, that define one of GM_CANNY_SOBEL,
// GM_CANNY_NMS, GM_CANNY_HYST and include this file.
//
// States: 0 none, 1 weak, 2 strong after the thinning. A hysteresis step
// promotes a weak pixel next to an edge and marks it with its step number
// (2 + n for step n): promotions of the running step are ignored, so each
// step is synchronous whatever order the groups run in, and the result is the
// same on every run. Every edge is above 1.5. Up to 16 steps share a dispatch.
//
// With GM_CANNY_KACHELN the thinning lists the 16 x 16 tiles that hold weak
// pixels in a buffer (words 0..2 the hysteresis dispatch: count, 1, 1; then
// the list; then a flag per tile, all zero before the thinning), and the
// hysteresis runs one group per listed tile: the others cannot change.
//
// The Sobel and thinning entries may also be fragment entries, drawn into the
// gradient and state textures: a draw costs a CPU driver less than a dispatch.

#ifdef VINDORA_COMPUTE
layout(local_size_x = 16, local_size_y = 16) in;
#endif

#ifdef GM_CANNY_SOBEL
// Sobel with clamped coordinates (edge pixels repeat) and no limit.
layout(binding = 0) uniform sampler2D grauBild;
#ifdef VINDORA_COMPUTE
layout(binding = 1, rg32f) uniform writeonly image2D gradient;
#endif

#ifdef GM_CANNY_FARBE
// A fragment Sobel that reads the colour picture, makes the grey itself
// (gmGrau8 of the kernel head) and keeps the grey of its own pixel: one pass
// fewer over the picture.
layout(binding = 1, r32f) uniform writeonly image2D grauAus;
float gmCannyGrau(ivec2 q) { return float(gmGrau8(texelFetch(grauBild, q, 0).rgb)); }
#else
float gmCannyGrau(ivec2 q) { return texelFetch(grauBild, q, 0).r; }
#endif

vec2 gmCannySobel(ivec2 p, out float mitte) {
    ivec2 n = textureSize(grauBild, 0);
    float v[9];
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) v[(j + 1) * 3 + (i + 1)] = gmCannyGrau(clamp(p + ivec2(i, j), ivec2(0), n - 1));
    float gx = (v[2] + 2.0 * v[5] + v[8]) - (v[0] + 2.0 * v[3] + v[6]);
    float gy = (v[6] + 2.0 * v[7] + v[8]) - (v[0] + 2.0 * v[1] + v[2]);
    mitte = v[4];
    return vec2(gx, gy);
}

void main() {
    float mitte;
#ifdef VINDORA_COMPUTE
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
    imageStore(gradient, p, vec4(gmCannySobel(p, mitte), 0.0, 0.0));
#else
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
    farbe = vec4(gmCannySobel(p, mitte), 0.0, 0.0);
#ifdef GM_CANNY_FARBE
    imageStore(grauAus, p, vec4(mitte));
#endif
#endif
}
#endif

#ifdef GM_CANNY_NMS
// Non-maximum suppression along the gradient direction and the two thresholds.
layout(binding = 0) uniform sampler2D gradient;
#ifdef VINDORA_COMPUTE
layout(binding = 1, r32f) uniform writeonly image2D zust;
#endif
layout(std430, binding = 1) readonly buffer Schwellen { float schwellen[]; };
#ifdef GM_CANNY_KACHELN
layout(std430, binding = 2) buffer Kacheln { uint kacheln[]; };
#endif

float betrag(ivec2 q) {
    ivec2 n = textureSize(gradient, 0);
    bool innen = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
    vec2 g = texelFetch(gradient, clamp(q, ivec2(0), n - 1), 0).xy;
    return innen ? abs(g.x) + abs(g.y) : 0.0;
}

void main() {
#ifdef VINDORA_COMPUTE
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(p)) return;
#else
    ivec2 p = ivec2(floor(gl_FragCoord.xy));
#endif
    vec2 g = texelFetch(gradient, p, 0).xy;
    float m = abs(g.x) + abs(g.y);
    float tief = schwellen[1];
    float hoch = schwellen[2];
    float ax = abs(g.x);
    float ay = abs(g.y);
    ivec2 vor;
    ivec2 nach;
    if (ay < 0.41421356 * ax) {
        vor = ivec2(-1, 0);
        nach = ivec2(1, 0);
    } else if (ay > 2.41421356 * ax) {
        vor = ivec2(0, -1);
        nach = ivec2(0, 1);
    } else {
        int s = g.x * g.y < 0.0 ? -1 : 1;
        vor = ivec2(-s, -1);
        nach = ivec2(s, 1);
    }
    // Horizontal and vertical maxima win ties toward the following pixel.
    bool gerade = ay < 0.41421356 * ax || ay > 2.41421356 * ax;
    float mv = betrag(p + vor);
    float mn = betrag(p + nach);
    bool maximum = m > tief && m > mv && (gerade ? m >= mn : m > mn);
    float z = maximum ? (m > hoch ? 2.0 : 1.0) : 0.0;
#ifdef VINDORA_COMPUTE
    imageStore(zust, p, vec4(z, 0.0, 0.0, 0.0));
#else
    farbe = vec4(z, 0.0, 0.0, 0.0);
#endif
#ifdef GM_CANNY_KACHELN
    if (z == 1.0) {
        ivec2 n = textureSize(gradient, 0);
        int nx = (n.x + 15) / 16;
        uint kacheln0 = uint(nx * ((n.y + 15) / 16));
        uint kachel = uint((p.y / 16) * nx + p.x / 16);
        // The first weak pixel of a tile lists it.
        if (atomicOr(kacheln[3u + kacheln0 + kachel], 1u) == 0u) kacheln[3u + atomicAdd(kacheln[0], 1u)] = kachel;
    }
#endif
}
#endif

#ifdef GM_CANNY_HYST
// extra.y hysteresis steps in one dispatch, the first numbered extra.x. The
// tile and a ring as wide as the steps sit in shared memory, so each step is
// the same synchronous pass the separate dispatches were, with the same
// marks. At step s only cells within (steps - s) of the tile are worked: the
// ring's outer cells cannot know their outside, and the tile never sees
// their error. A step that changes nothing ends the loop: nothing later
// would either (within the ring, and the tile is right whatever lies beyond).
layout(binding = 0, r32f) coherent uniform image2D zust;
#ifdef GM_CANNY_KACHELN
layout(std430, binding = 1) readonly buffer Kacheln { uint kacheln[]; };
#endif

const int gmCannyRing = 16;
const int gmCannySeite = 16 + 2 * gmCannyRing;
shared float gmCannyZ[gmCannySeite * gmCannySeite];
shared uint gmCannyGeaendert[gmCannyRing + 1];
shared uint gmCannySchwach;

void main() {
    ivec2 n = imageSize(zust);
    float erster = u.extra.x;
    int schritte = clamp(int(u.extra.y), 1, gmCannyRing);
#ifdef GM_CANNY_KACHELN
    int kachelnX = (n.x + 15) / 16;
    int kachel = int(kacheln[3u + gl_WorkGroupID.x]);
    ivec2 ecke = ivec2(kachel % kachelnX, kachel / kachelnX) * 16;
#else
    ivec2 ecke = ivec2(gl_WorkGroupID.xy) * 16;
#endif
    ivec2 ursprung = ecke - gmCannyRing;
    ivec2 lid = ivec2(gl_LocalInvocationID.xy);
    ivec2 p = ecke + lid;
    if (gl_LocalInvocationIndex <= uint(gmCannyRing)) gmCannyGeaendert[gl_LocalInvocationIndex] = 0u;
    if (gl_LocalInvocationIndex == 0u) gmCannySchwach = 0u;
    memoryBarrierShared();
    barrier();
    // Only this group writes its tile, so its own pixel is as the dispatch began.
    float eigenVorher = imGitter(p) ? imageLoad(zust, p).r : 0.0;
    if (eigenVorher == 1.0) gmCannySchwach = 1u;
    memoryBarrierShared();
    barrier();

    // A tile without weak pixels cannot change: most tiles stop here.
    if (gmCannySchwach != 0u) {
        // Each thread owns nine cells of the 48 x 48 block, the middle one its
        // own pixel; bit i + 3 j of `schwache` marks its cells still weak.
        int innen0 = gmCannyRing - schritte;
        int innen1 = gmCannyRing + 16 + schritte;
        uint schwache = 0u;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                ivec2 l = lid + 16 * ivec2(i, j);
                ivec2 q = ursprung + l;
                bool gebraucht = all(greaterThanEqual(l, ivec2(innen0))) && all(lessThan(l, ivec2(innen1)));
                bool drin = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
                float w = i == 1 && j == 1 ? eigenVorher : (gebraucht && drin ? imageLoad(zust, q).r : 0.0);
                // Groups that finished first have stored their steps of this
                // dispatch already: those pixels were still weak at its start.
                w = w >= 2.0 + erster ? 1.0 : w;
                gmCannyZ[l.y * gmCannySeite + l.x] = w;
                schwache |= w == 1.0 ? 1u << uint(i + 3 * j) : 0u;
            }
        memoryBarrierShared();
        barrier();

        for (int s = 1; s <= schritte; ++s) {
            float eigen = 2.0 + erster + float(s - 1);
            int a = gmCannyRing - (schritte - s);
            int e = gmCannyRing + 16 + (schritte - s);
            // Only weak cells can change, and they are few: each thread visits
            // its own, and a batch without any passes the loop at once (a
            // branch would still run on a CPU driver).
            uint offen = schwache;
            while (offen != 0u) {
                int bit = findLSB(offen);
                offen &= offen - 1u;
                ivec2 l = lid + 16 * ivec2(bit % 3, bit / 3);
                int k = l.y * gmCannySeite + l.x;
                // The worked area only shrinks: a cell outside stays out.
                bool arbeit = all(greaterThanEqual(l, ivec2(a))) && all(lessThan(l, ivec2(e)));
                bool kante = false;
                // Outside the worked area the answer is not used: the clamp
                // only keeps the block's rim from reading past the array.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        float w = gmCannyZ[clamp(k + dy * gmCannySeite + dx, 0, gmCannySeite * gmCannySeite - 1)];
                        kante = kante || (w > 1.5 && w != eigen);
                    }
                kante = kante && arbeit;
                if (kante) {
                    gmCannyZ[k] = eigen;
                    gmCannyGeaendert[s] = 1u;
                }
                schwache &= kante || !arbeit ? ~(1u << uint(bit)) : 0xffffffffu;
            }
            memoryBarrierShared();
            barrier();
            if (gmCannyGeaendert[s] == 0u) break;
        }

        float jetzt = gmCannyZ[(lid.y + 16) * gmCannySeite + lid.x + 16];
        if (imGitter(p) && jetzt != eigenVorher) imageStore(zust, p, vec4(jetzt, 0.0, 0.0, 0.0));
    }
}
#endif
