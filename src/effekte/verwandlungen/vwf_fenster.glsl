// The blur window of vw_gauss.glsl for one channel: eight neighbouring
// outputs along `schritt` from p share one window; each sums its taps in the
// order of a thread of its own (reflect-101 borders inside n). The including
// kernel defines `float vwfTap(ivec2 q, int kanal)` (channel `kanal` at the
// texel q) before including this.

const int vwfJe = 8;

void vwfFenster(ivec2 p, ivec2 schritt, ivec2 n, float sigma, int radius, int kanal, out float ergebnis[vwfJe]) {
    float teiler = 2.0 * sigma * sigma;
    // wk[k] is the weight of tap j - k for output k (0 outside the window),
    // shifted along as j advances.
    float gewichte = 0.0;
    float summe[vwfJe];
    float wk[vwfJe];
    for (int k = 0; k < vwfJe; ++k) {
        summe[k] = 0.0;
        wk[k] = 0.0;
    }
    for (int j = -radius; j < radius + vwfJe; ++j) {
        for (int k = vwfJe - 1; k > 0; --k) wk[k] = wk[k - 1];
        float w = j == 0 ? 1.0 : exp(-float(j * j) / teiler);
        wk[0] = j <= radius ? w : 0.0;
        gewichte += wk[0];
        float t = vwfTap(vwSpiegel101(p + schritt * j, n), kanal);
        for (int k = 0; k < vwfJe; ++k) summe[k] += t * wk[k];
    }
    for (int k = 0; k < vwfJe; ++k) ergebnis[k] = summe[k] / gewichte;
}
