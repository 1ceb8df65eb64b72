// The draw pass's parameter list (32-bit floats), value i at d[i].
layout(std430, binding = 1) readonly buffer DmDaten {
    float d[];
};
