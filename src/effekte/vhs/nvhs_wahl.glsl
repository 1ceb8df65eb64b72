// v[j] for a j known to lie in the array, by selects: a run of pixels picks
// its grid samples from registers (an indexed array would go through memory).
float nvhs_wahl(float v[6], int j) {
    float r = v[0];
    for (int i = 1; i < 6; ++i) r = j == i ? v[i] : r;
    return r;
}
vec2 nvhs_wahl(vec2 v[4], int j) {
    vec2 r = v[0];
    for (int i = 1; i < 4; ++i) r = j == i ? v[i] : r;
    return r;
}
