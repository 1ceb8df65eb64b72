// Contour laboratory: each tile's histogram clipped at twice its mean bin,
// the excess spread evenly (the remainder one count each on every s-th bin),
// and its cumulative sum scaled to 0..255 (extra.x = tile area). One thread
// per tile; the arithmetic and rounding follow OpenCV's CLAHE.
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer Histo { uint histo[]; };
layout(std430, binding = 2) writeonly buffer Lut { float lut[]; };

void main() {
    int kachel = int(gl_GlobalInvocationID.x);
    if (kachel >= 64) return;
    int basis = 256 * kachel;
    int flaeche = max(int(u.extra.x), 1);
    int grenze = max((2 * flaeche) / 256, 1);
    int ueber = 0;
    for (int i = 0; i < 256; ++i) ueber += max(int(histo[basis + i]) - grenze, 0);
    int jeder = ueber / 256;
    int rest = ueber - jeder * 256;
    int schritt = rest > 0 ? max(256 / max(rest, 1), 1) : 512;
    float skala = 255.0 / float(flaeche);
    int summe = 0;
    for (int i = 0; i < 256; ++i) {
        int k = i / schritt;
        bool extraZaehler = rest > 0 && i == k * schritt && k < rest;
        summe += min(int(histo[basis + i]), grenze) + jeder + (extraZaehler ? 1 : 0);
        lut[basis + i] = min(255.0, rundeGerade(float(summe) * skala));
    }
}
