// Contour laboratory, particles: the record of one spark (position and
// velocity in frame pixels, remaining life in frames) and the list sizes.
struct GmkTeil {
    vec4 p;  // x, y, vx, vy
    vec4 l;  // life, 0, 0, 0
};
const uint gmkMaxTeile = 220u;
const uint gmkNeuProBild = 12u;
