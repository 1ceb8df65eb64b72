// Exposure at node (row i, column j) of a kg grid over a g-sized picture:
// a faint row and column pattern, the flicker and the wandering vignette.
float grFilmKnoten(int i, int j, ivec2 kg, vec2 g) {
    float y = float(i) * (g.y - 1.0) / float(kg.y - 1);
    float x = float(j) * (g.x - 1.0) / float(kg.x - 1);
    float f = d[0].z;
    float zeilen = 0.95 + 0.1 * sin(0.01 * y + 0.05 * f);
    float spalten = 0.95 + 0.1 * sin(0.005 * x + 0.02 * f);
    float vig = pow(1.0 - clamp(length(vec2(x, y) - d[2].xy) / (0.65 * d[2].z), 0.0, 1.0), 2.5);
    return zeilen * spalten * d[1].z * (0.32 + 0.68 * vig);
}
