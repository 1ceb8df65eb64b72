// Block matching, one group per macroblock and one thread per search offset
// (radius 6 in grey-copy pixels, window 16): the motion of the block from
// the previous grey copy to the current one, in target pixels.
#include "grKopf.glsl"
layout(local_size_x = 13, local_size_y = 13) in;
layout(binding = 0) uniform sampler2D alt;
layout(binding = 1) uniform sampler2D neu;
layout(binding = 2, rg32f) uniform writeonly image2D fluss;

shared float fenster[256];
shared float suche[784];
shared float kosten[169];
// The window and the search area again as runs of four neighbours along x,
// so each thread reads four values at once (all values are whole grey
// levels, so the sums are exact in any order).
shared vec4 fenster4[64];
shared vec4 suche4[784];

float kleinLesen(sampler2D t, ivec2 q) {
    ivec2 n = textureSize(t, 0);
    return texelFetch(t, clamp(q, ivec2(0), n - 1), 0).r;
}

void main() {
    ivec2 block = ivec2(gl_WorkGroupID.xy);
    ivec2 l = ivec2(gl_LocalInvocationID.xy);
    int id = int(gl_LocalInvocationIndex);
    vec2 klein = vec2(textureSize(alt, 0));
    vec2 feld = vec2(imageSize(fluss));
    ivec2 a = ivec2(rundeWeg((vec2(block) + 0.5) * (klein / feld))) - 8;

    for (int k = id; k < 256; k += 169) fenster[k] = kleinLesen(alt, a + ivec2(k % 16, k / 16));
    for (int k = id; k < 784; k += 169) suche[k] = kleinLesen(neu, a - 6 + ivec2(k % 28, k / 28));
    barrier();

    for (int k = id; k < 64; k += 169) fenster4[k] = vec4(fenster[4 * k], fenster[4 * k + 1], fenster[4 * k + 2], fenster[4 * k + 3]);
    for (int k = id; k < 784; k += 169) {
        int rest = 27 - k % 28;  // the last column of a row has no right neighbours
        suche4[k] = vec4(suche[k], suche[k + min(1, rest)], suche[k + min(2, rest)], suche[k + min(3, rest)]);
    }
    barrier();

    vec4 summe = vec4(0.0);
    for (int y = 0; y < 16; ++y) {
        int zeile = (y + l.y) * 28 + l.x;
        for (int x = 0; x < 4; ++x) summe += abs(fenster4[y * 4 + x] - suche4[zeile + 4 * x]);
    }
    float sad = summe.x + summe.y + summe.z + summe.w;
    kosten[id] = 0.25 * sad + 2.0 * float(abs(l.x - 6) + abs(l.y - 6));
    barrier();

    if (id == 0 && imGitter(ivec2(gl_GlobalInvocationID.xy))) {
        float mittel = 0.0;
        for (int k = 0; k < 256; ++k) mittel += fenster[k];
        mittel /= 256.0;
        float streuung = 0.0;
        for (int k = 0; k < 256; ++k) streuung += abs(fenster[k] - mittel);
        streuung *= 0.25;

        int best = 0;
        for (int k = 1; k < 169; ++k)
            if (kosten[k] < kosten[best]) best = k;
        ivec2 b = ivec2(best % 13, best / 13);
        vec2 v = vec2(b - 6);
        if (streuung < 32.0) {
            v = vec2(0.0);
        } else {
            if (abs(b.x - 6) < 6) {
                float kl = kosten[best - 1], km = kosten[best], kr = kosten[best + 1];
                float n = kl - 2.0 * km + kr;
                if (n > 0.001) v.x += clamp(0.5 * (kl - kr) / n, -0.5, 0.5);
            }
            if (abs(b.y - 6) < 6) {
                float kl = kosten[best - 13], km = kosten[best], kr = kosten[best + 13];
                float n = kl - 2.0 * km + kr;
                if (n > 0.001) v.y += clamp(0.5 * (kl - kr) / n, -0.5, 0.5);
            }
        }
        imageStore(fluss, block, vec4(v * d[0].xy, 0.0, 1.0));
    }
}
