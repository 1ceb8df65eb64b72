// Bio-Wucherung: the pattern level of v and its colour from the cyclic table
// (texture lut, 256 x 1), shifted by the offset o; colours 0..255.
float gmbStufe(float v) { return clamp(3.5 * v, 0.0, 1.0); }

vec3 gmbTabelle(sampler2D lut, float stufe, float o) {
    int i = min(int(floor(gmMod(200.0 * stufe + o, 256.0))), 255);
    return rundeWeg(255.0 * texelFetch(lut, ivec2(i, 0), 0).rgb);
}
