// Sand-Zerfall: the grain ring (60000 records of position and velocity,
// colour and alive flag), the frame's counters (ring head, grains added) and
// the near reflection of the hole blur.
struct GmsTeil {
    vec4 p;  // x, y, vx, vy in pixels and pixels per frame
    vec4 f;  // red, green, blue 0..255, alive 1 or 0
};
const uint gmsRing = 60000u;
const uint gmsNeuProBild = 2500u;

// gmSpiegel101(i, n) for i at most two steps outside 0..n-1, without the
// division of the general reflection.
int gmsSpiegelNah(int i, int n) {
    int r = abs(i);
    return clamp(abs(min(r, 2 * n - 2 - r)), 0, n - 1);
}
