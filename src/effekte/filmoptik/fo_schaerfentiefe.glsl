// "Schaerfentiefe": what the three depth-of-field kernels share. Records:
// p[0] = (mode 0 point / 1 band, largest circle of confusion in target
// pixels, focus x, focus y); p[1] = (sharp radius or half band width,
// transition, highlight boost, -); p[2] = (saturation, S-curve, band tilt, -);
// p[3] = (pattern samples, cat's-eye strength, rim emphasis, -).

// The circle of confusion at uv, in target pixels.
float fo_coc(vec2 st) {
    float d;
    float t;
    if (p[0].x < 0.5) {
        d = length((st - p[0].zw) * vec2(u.groesse.x / u.groesse.y, 1.0));
        t = clamp((d - p[1].x) / max(p[1].y, 0.001), 0.0, 1.0);
        t = t * t * (3.0 - 2.0 * t);
    } else {
        d = abs(st.y - p[0].w - (st.x - 0.5) * p[2].z);
        t = clamp((d - p[1].x) / max(p[1].y, 0.001), 0.0, 1.0);
    }
    return p[0].y * t;
}
