// The ray source by mode m: 2 the picture centre, 1 above the top edge at
// the brightest spot's column, 0 the brightest spot.
#include "laHilfen.glsl"

vec2 laStrahlQuelle(float m) {
    if (m > 1.5) return vec2(0.5);
    if (m > 0.5) return vec2(z[0].x, -0.08);
    return z[0].xy;
}
