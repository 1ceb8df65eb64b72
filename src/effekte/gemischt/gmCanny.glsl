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

#if defined(VINDORA_COMPUTE) && !defined(GM_CANNY_HYST)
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
//
// The 48 x 48 block is kept as bit rows (columns 0..31 in one word, 32..47
// in the next), one thread per row: a step is a few word operations per
// row instead of a neighbourhood read per weak cell.
layout(binding = 0, r32f) coherent uniform image2D zust;
#ifdef GM_CANNY_KACHELN
layout(std430, binding = 1) readonly buffer Kacheln { uint kacheln[]; };
#endif

// One group of 64 threads per 16 x 16 tile (a CPU driver pays per thread
// at every barrier).
layout(local_size_x = 64) in;
const int gmCannyRing = 16;
const int gmCannySeite = 16 + 2 * gmCannyRing;
// Edge bits of every row, before and after a step (rows 2r, 2r + 1 words).
shared uint gmCannyKante[2 * 2 * gmCannySeite];
// The step that promoted each cell of the tile, 0 for none.
shared uint gmCannySchritt[256];
shared uint gmCannyGeaendert[gmCannyRing + 1];
shared uint gmCannySchwach;

// Bits x0 .. x1 - 1 of a word, the bounds limited to 0 .. 32.
uint gmCannyBits(int x0, int x1) {
    x0 = clamp(x0, 0, 32);
    x1 = clamp(x1, 0, 32);
    uint bis = x1 >= 32 ? 0xffffffffu : (1u << uint(x1)) - 1u;
    uint ab = x0 >= 32 ? 0xffffffffu : (1u << uint(x0)) - 1u;
    return x1 > x0 ? bis & ~ab : 0u;
}

// A row's edge bits widened by one column each way.
uvec2 gmCannyBreiter(int seite, int zeile) {
    if (zeile < 0 || zeile >= gmCannySeite) return uvec2(0u);
    uint lo = gmCannyKante[seite + 2 * zeile];
    uint hi = gmCannyKante[seite + 2 * zeile + 1];
    return uvec2(lo | (lo << 1) | (lo >> 1) | (hi << 31), (hi | (hi << 1) | (hi >> 1) | (lo >> 31)) & 0xffffu);
}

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
    int zeile = int(gl_LocalInvocationIndex);
    // Each thread holds four pixels of the tile: column zeile % 16, rows
    // zeile / 16 + 4 j.
    ivec2 eigen0 = ecke + ivec2(zeile % 16, zeile / 16);
    if (zeile <= gmCannyRing) gmCannyGeaendert[zeile] = 0u;
    if (zeile == 0) gmCannySchwach = 0u;
    for (int j = 0; j < 4; ++j) gmCannySchritt[zeile + 64 * j] = 0u;
    memoryBarrierShared();
    barrier();
    // Only this group writes its tile, so its own pixels are as the dispatch began.
    vec4 eigenVorher;
    for (int j = 0; j < 4; ++j) {
        ivec2 q = eigen0 + ivec2(0, 4 * j);
        eigenVorher[j] = all(lessThan(q, n)) ? imageLoad(zust, q).r : 0.0;
    }
    if (any(equal(eigenVorher, vec4(1.0)))) gmCannySchwach = 1u;
    memoryBarrierShared();
    barrier();

    // A tile without weak pixels cannot change: most tiles stop here.
    if (gmCannySchwach != 0u) {
        int innen0 = gmCannyRing - schritte;
        int innen1 = gmCannyRing + 16 + schritte;
        // Threads 0..47 own the block's rows (a loop that does not run costs
        // the other threads nothing, where a branch would run on a CPU
        // driver); their weak bits stay in registers.
        int zeilen = zeile < gmCannySeite ? 1 : 0;
        uvec2 schwach = uvec2(0u);
        for (int k = zeilen; k > 0; --k) {
            uvec2 kante = uvec2(0u);
            bool gebraucht = zeile >= innen0 && zeile < innen1;
            int qy = ursprung.y + zeile;
            for (int x = gebraucht ? innen0 : innen1; x < innen1; ++x) {
                ivec2 q = ivec2(ursprung.x + x, qy);
                bool drin = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, n));
                float w = drin ? imageLoad(zust, q).r : 0.0;
                // Groups that finished first have stored their steps of this
                // dispatch already: those pixels were still weak at its start.
                w = w >= 2.0 + erster ? 1.0 : w;
                uint bit = 1u << uint(x & 31);
                uvec2 wo = x < 32 ? uvec2(bit, 0u) : uvec2(0u, bit);
                schwach |= w == 1.0 ? wo : uvec2(0u);
                kante |= w > 1.5 ? wo : uvec2(0u);
            }
            gmCannyKante[2 * zeile] = kante.x;
            gmCannyKante[2 * zeile + 1] = kante.y;
        }
        memoryBarrierShared();
        barrier();

        for (int s = 1; s <= schritte; ++s) {
            int a = gmCannyRing - (schritte - s);
            int e = gmCannyRing + 16 + (schritte - s);
            int von = ((s - 1) & 1) * 2 * gmCannySeite;
            int nach = (s & 1) * 2 * gmCannySeite;
            for (int k = zeilen; k > 0; --k) {
                // Weak cells of the worked area next to an edge of the last step.
                uvec2 nachbarn = gmCannyBreiter(von, zeile - 1) | gmCannyBreiter(von, zeile) | gmCannyBreiter(von, zeile + 1);
                uvec2 flaeche = zeile >= a && zeile < e ? uvec2(gmCannyBits(a, e), gmCannyBits(a - 32, e - 32)) : uvec2(0u);
                uvec2 neu = nachbarn & schwach & flaeche;
                schwach &= ~neu;
                gmCannyKante[nach + 2 * zeile] = gmCannyKante[von + 2 * zeile] | neu.x;
                gmCannyKante[nach + 2 * zeile + 1] = gmCannyKante[von + 2 * zeile + 1] | neu.y;
                if (any(notEqual(neu, uvec2(0u)))) gmCannyGeaendert[s] = 1u;
                // The tile is columns 16..31 of rows 16..31.
                uint inKachel = zeile >= 16 && zeile < 32 ? neu.x >> 16 : 0u;
                while (inKachel != 0u) {
                    int c = findLSB(inKachel);
                    inKachel &= inKachel - 1u;
                    gmCannySchritt[(zeile - 16) * 16 + c] = uint(s);
                }
            }
            memoryBarrierShared();
            barrier();
            if (gmCannyGeaendert[s] == 0u) break;
        }

        for (int j = 0; j < 4; ++j) {
            ivec2 q = eigen0 + ivec2(0, 4 * j);
            uint schritt = gmCannySchritt[zeile + 64 * j];
            float vorher = eigenVorher[j] >= 2.0 + erster ? 1.0 : eigenVorher[j];
            float jetzt = schritt > 0u ? 2.0 + erster + float(schritt - 1u) : vorher;
            if (all(lessThan(q, n)) && jetzt != eigenVorher[j]) imageStore(zust, q, vec4(jetzt, 0.0, 0.0, 0.0));
        }
    }
}
#endif
