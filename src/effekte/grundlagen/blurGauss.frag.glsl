// One direction (extra.xy, in pixels) of a separable 15-tap Gaussian with
// sigma 2.6; the neighbour pairs (1, 2), (3, 4), (5, 6) are each one linear
// fetch between the two pixels, so 9 fetches instead of 15.
layout(binding = 0) uniform sampler2D bild;

const float kGewicht[4] = float[4](0.25759609, 0.12631091, 0.03498095, 0.00410725);
const float kAbstand[4] = float[4](1.44475312, 3.37337816, 5.30712187, 7.0);

void main() {
    vec2 schritt = u.extra.xy / u.groesse;
    vec3 c = 0.15400959 * lin(bild, uv).rgb;
    for (int k = 0; k < 4; ++k)
        c += kGewicht[k] * (lin(bild, uv + kAbstand[k] * schritt).rgb + lin(bild, uv - kAbstand[k] * schritt).rgb);
    farbe = vec4(c, 1.0);
}
