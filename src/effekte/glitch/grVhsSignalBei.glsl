// Interference tape: the played-back signal at band pixel p, in whole
// levels as an 8-bit texture would hold it (head switching, wobble and
// tracking band, luma noise, per-line chroma offsets, dropouts at the head
// switch). Its three records start at d[b]; the including file declares
// the samplers `ycc` and `chroma`.
vec3 grVhsSignalBei(ivec2 p, int b) {
    int w = int(d[b].x), h = int(d[b].y);
    float z = d[b].z;
    uint s = uint(d[b].w);
    bool kopf = d[b + 1].x > 0.5 && p.y >= int(d[b + 1].y);
    int x = p.x;
    if (kopf) x = grMod(x - int(d[b + 1].z), w);
    int wobble = int(roundEven(1.2 * 1.1 * sin(float(p.y) * 0.093 + z * 0.27)));
    if (d[b + 2].x > 0.5 && p.y >= int(d[b + 2].y) && p.y < int(d[b + 2].z)) wobble += int(d[b + 2].w);
    x = grMod(x - wobble, w);
    vec3 q = grLies(ycc, ivec2(x, p.y));
    float luma = floor(clamp(q.x + grGauss(uvec3(uint(p.y), s, 11u)) * 2.2 * 1.1 +
                             grGauss(uvec3(uint(x), uint(p.y), s)) * 4.0 * 1.1, 0.0, 255.0));
    vec2 c = rundeWeg(lin(chroma, (vec2(x, p.y) + 0.5) / vec2(w, h)).gb * 255.0);
    c += floor(vec2(grZufall(uvec3(uint(p.y), s, 21u)), grZufall(uvec3(uint(p.y), s, 22u))) * 7.0) - 3.0;
    c = clamp(c, 0.0, 255.0);
    int kopfOben = int(d[b + 1].y);
    if (kopf && p.y < kopfOben + min(2, h - kopfOben)) luma = floor(grZufall(uvec3(uint(p.x), uint(p.y), s + 7u)) * 256.0);
    return clamp(rundeWeg(vec3(grVhsRgb(int(luma), int(c.x), int(c.y)))), 0.0, 255.0);
}
