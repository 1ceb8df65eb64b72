// The face morph's masks on the destination mesh (the record's points):
// the outline ring, the inner ring pulled in (more above the eyes), and an
// eye band that keeps the eyes inside the inner area.

float ma_rand(vec2 g, GDaten d) {
    vec2 e[20];
    for (int i = 0; i < 20; ++i) e[i] = roundEven(gs_punkt(d, i));
    return gs_polyAbstand(g, e, 20);
}

// Soft inner-face mask.
float ma_innen(vec2 g, GDaten d) {
    float dc = ma_rand(g, d);
    if (dc <= 0.0) return 0.0;
    vec2 c = d.geo1.xy;
    vec2 e[20];
    for (int i = 0; i < 20; ++i) e[i] = roundEven(c + (gs_punkt(d, i) - c) * (0.80 - 0.13 * GS_OBEN[i]));
    float da = gs_polyAbstand(g, e, 20);
    vec2 p20 = gs_punkt(d, 20), p21 = gs_punkt(d, 21);
    float spanne = length(p21 - p20);
    vec2 ax = (p21 - p20) / max(spanne, 1e-5);
    vec2 r = g - roundEven((p20 + p21) / 2.0);
    vec2 l = vec2(dot(r, ax), -r.x * ax.y + r.y * ax.x);
    vec2 hb = vec2(1.5 * spanne, 0.375 * spanne);
    float f = length(l / hb);
    float de = 0.0;
    if (f <= 1.0) {
        float gr = length(l / (hb * hb)) / max(f, 1e-6);
        de = (f < 1e-3 ? min(hb.x, hb.y) : (1.0 - f) / gr) + 0.955;
    }
    return gs_glatt(min(max(da, de), dc) / max(3.0, 0.14 * d.p[0].y));
}
