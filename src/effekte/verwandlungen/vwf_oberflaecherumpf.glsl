// The body of the vwf_oberflaeche kernels (pass 2): surface normals from
// the blurred depth, reflections of the environment and the room with two
// highlights, and the material VWF_ART: 0 chrome, 1 gold, 2 glass, 3 lava,
// 4 honey. One entry per material, because a CPU driver pays for every side
// of a run-time choice. Textures: A 0, A1 1, M 2, environment 3, room 4,
// background 5, cracks 6, C 7 and E 8 (written, 0..255, lava only: no other
// material reads its glow); buffers: record 1, snapshot 2, box 3, extent 4
// (the maxima of -x, x, -y and y of the pixels to draw; the pass runs over
// that rectangle, its first thread at (-x, -y)).
#include "vwf_bildkopf.glsl"

layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D texA;
layout(binding = 1) uniform sampler2D texA1;
layout(binding = 2) uniform sampler2D texM;
layout(binding = 3) uniform sampler2D umgebung;
layout(binding = 4) uniform sampler2D raum;
layout(binding = 5) uniform sampler2D hg;
layout(binding = 6) uniform sampler2D risse;
layout(binding = 7) writeonly uniform image2D texC;
layout(binding = 8) writeonly uniform image2D texE;
layout(std430, binding = 3) readonly buffer Rahmen { int box[]; };
layout(std430, binding = 4) readonly buffer Kasten { int kasten[]; };

// Reflect-101 for one step past an edge (the Sobel taps of grid pixels), as
// vwSpiegel101 without its loop: a CPU driver runs a loop's test per tap.
int einmalGespiegelt(int i, int n) {
    i = abs(i);
    return clamp(i >= n ? 2 * n - 2 - i : i, 0, n - 1);
}

float tiefeBei(ivec2 p) {
    ivec2 n = textureSize(texA1, 0);
    return texelFetch(texA1, ivec2(einmalGespiegelt(p.x, n.x), einmalGespiegelt(p.y, n.y)), 0).g;
}

vec3 fresnel(float nz, vec3 f0) { return f0 + (1.0 - f0) * pow(1.0 - clamp(nz, 0.0, 1.0), 5.0); }

// The background behind the liquid, refracted along the normal; d the thickness.
vec3 brechung(vec2 X, vec2 nxy, float tiefe, float staerke, float streuung, out float d) {
    d = 1.0 + tiefe / max(1.0, 0.2 * B.rahmen.z);
    vec3 k = vec3(1.0 + streuung, 1.0, 1.0 - streuung);
    vec3 c;
    c.r = vwRemap(hg, vwSpiegel, X - nxy * staerke * k.r * d).r;
    c.g = vwRemap(hg, vwSpiegel, X - nxy * staerke * k.g * d).g;
    c.b = vwRemap(hg, vwSpiegel, X - nxy * staerke * k.b * d).b;
    return c;
}

// The mirrored room in the puddle, with the ceiling where the mirror leaves the picture.
vec3 pfuetzenSpiegel(vec3 farbe, float spec, vec2 X, float q, float pw, vec2 wob, VwfPfuetze pf, float xmax) {
    float oben = pf.bodenY - pf.ry;
    float rand = clamp(q, 0.0, 1.0);
    float nah = clamp((X.y - oben) / max(1.0, 2.0 * pf.ry), 0.0, 1.0);
    float my = oben - 1.0 - pow(nah, 0.8) * oben * 1.9 + 90.0 * wob.y;
    float mx = X.x + (X.x - pf.cx) * 0.30 * rand + 70.0 * wob.x;
    vec3 gespiegelt = vwRemap(hg, vwSpiegel, vec2(mx, my)).rgb;
    float drueber = clamp(-my / max(1.0, oben), 0.0, 1.0);
    vec3 decke = vwRemap(umgebung, vwWrap, vec2(X.x / max(1.0, xmax) * 511.0 + 60.0 * wob.x, 70.0 - 66.0 * drueber)).rgb;
    float a4 = clamp(4.0 * drueber, 0.0, 1.0);
    gespiegelt = gespiegelt * (1.0 - a4) + decke * a4;
    float grau = (gespiegelt.r + gespiegelt.g + gespiegelt.b) / 3.0;
    gespiegelt = (grau + (gespiegelt - grau) * 0.8) * vec3(0.80, 0.84, 0.90);
    gespiegelt = clamp((gespiegelt - 100.0) * 1.25 + 95.0, 0.0, 255.0);
    gespiegelt *= 1.0 - 0.55 * pow(rand, 4.0);
    vec3 pool = 0.80 * gespiegelt + 0.20 * farbe + 0.5 * spec;
    return farbe * (1.0 - pw) + pool * pw;
}

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy) - ivec2(kasten[0], kasten[2]);
    if (g.x > kasten[1] || g.y > kasten[3]) return;
    VwfPfuetze pf = vwfPfuetze();
    vec2 X = vec2(g);
    float w = B.groesse.x, h = B.groesse.y;
    vec4 a = texelFetch(texA, g, 0);
    float alpha = a.r, pw = a.b, q = a.a;
    float tiefe = texelFetch(texA1, g, 0).g;
    // 1: Sobel on the blurred depth.
    float gx = (tiefeBei(g + ivec2(1, -1)) + 2.0 * tiefeBei(g + ivec2(1, 0)) + tiefeBei(g + ivec2(1, 1))) -
               (tiefeBei(g + ivec2(-1, -1)) + 2.0 * tiefeBei(g + ivec2(-1, 0)) + tiefeBei(g + ivec2(-1, 1)));
    float gy = (tiefeBei(g + ivec2(-1, 1)) + 2.0 * tiefeBei(g + ivec2(0, 1)) + tiefeBei(g + ivec2(1, 1))) -
               (tiefeBei(g + ivec2(-1, -1)) + 2.0 * tiefeBei(g + ivec2(0, -1)) + tiefeBei(g + ivec2(1, -1)));
    // 2: normal and reflection.
    float nx = -gx / 8.0, ny = -gy / 8.0;
    vec2 wob = vec2(nx, ny);
    ny -= 1.15 * pw;
    vec3 nv = vec3(nx, ny, 1.0) / sqrt(nx * nx + ny * ny + 1.0);
    vec3 r = vec3(2.0 * nv.z * nv.x, 2.0 * nv.z * nv.y, 2.0 * nv.z * nv.z - 1.0);
    // 3.
    float xmax = min(w, float(box[0]) + 7.0) - 1.0;
    // 4: reflection of environment and room, two lights.
    vec2 ew = vec2((atan2S(r.x, r.z) / (2.0 * vwfPi) + 0.5) * 511.0, acos(clamp(-r.y, -1.0, 1.0)) / vwfPi * 255.0);
    vec3 env = vwRemap(umgebung, vwWrap, ew).rgb;
    vec2 rw = vec2(X.x / max(1.0, w - 1.0) * 511.0 + 145.0 * r.x, 255.0 - X.y / max(1.0, h - 1.0) * 170.0 + 95.0 * r.y);
    vec3 zimmer = vwRemap(raum, vwSpiegel, rw).rgb;
    float kante = clamp(2.2 * (1.0 - nv.z), 0.0, 1.0);
    vec3 refl = env * (1.0 - 0.5 * kante) + zimmer * 0.5 * kante;
    float la = max(0.0, -0.38 * nv.x - 0.42 * nv.y + 0.824 * nv.z);
    float lb = max(0.0, 0.55 * nv.x - 0.22 * nv.y + 0.805 * nv.z);
    float spec = 190.0 * pow(la, 70.0) + 115.0 * pow(lb, 110.0);
    refl += spec;
    refl *= 0.78 + 0.55 * pow(1.0 - nv.z, 2.5);

    vec3 farbe;
    vec3 glut = vec3(0.0);
#if VWF_ART == 1
    {
        vec3 rr = pf.da ? pfuetzenSpiegel(refl, spec, X, q, pw, wob, pf, xmax) : refl;
        farbe = rr * fresnel(nv.z, vec3(1.00, 0.77, 0.34)) * 1.15 + vec3(10.0, 5.0, 0.0);
        farbe = mix(farbe, 215.0 + 40.0 * (1.0 - exp(-(farbe - 215.0) / 70.0)), greaterThan(farbe, vec3(215.0)));
    }
#elif VWF_ART == 2
    {
        float d;
        vec3 hinter = brechung(X, nv.xy, tiefe, 22.0, 0.06, d);
        vec3 durch = hinter * exp(-(d - 1.0) * vec3(0.20, 0.06, 0.12)) * 0.96;
        float fr = fresnel(nv.z, vec3(0.04)).x;
        farbe = durch * (1.0 - fr) + refl * fr * 1.3 + 0.9 * spec;
        float rand = clamp(2.5 * (1.0 - nv.z), 0.0, 1.0);
        farbe = clamp(farbe * (1.0 - 0.35 * rand * rand), 0.0, 255.0);
    }
#elif VWF_ART == 3
    {
        float riss = vwRemap(risse, vwNull, texelFetch(texM, g, 0).xy).r;
        float dick = clamp(tiefe / max(1.0, 0.12 * B.rahmen.z), 0.0, 1.0);
        float offen = clamp(1.3 * riss + B.soft * (1.0 - B.kuehl * pw) * (0.35 + 0.5 * dick), 0.0, 1.0);
        float flimmern = 0.9 + 0.1 * sin(0.09 * X.x + 0.06 * X.y - 2.3 * B.t);
        float temp = B.hitze * offen * flimmern * (1.0 - 0.6 * pw * B.kuehl);
        float tt = clamp(1.1 * temp, 0.0, 1.0);
        vec3 emission = vec3(clamp(3.0 * tt, 0.0, 1.0) * 255.0, clamp(2.2 * tt - 0.55, 0.0, 1.0) * 205.0,
                             clamp(3.0 * tt - 2.1, 0.0, 1.0) * 170.0);
        float grau = (refl.r + refl.g + refl.b) / 3.0;
        vec3 kruste = 0.22 * grau + vec3(20.0, 16.0, 14.0) + 0.35 * spec +
                      vec3(90.0, 18.0, 0.0) * B.hitze * (1.0 - 0.7 * B.kuehl) * 0.35;
        float km = clamp(1.0 - 2.2 * temp, 0.0, 1.0);
        farbe = kruste * km + emission * (1.0 - 0.85 * km);
        glut = emission * (1.0 - km) * alpha;
    }
#elif VWF_ART == 4
    {
        float d;
        vec3 hinter = brechung(X, nv.xy, tiefe, 14.0, 0.0, d);
        vec3 koerper = hinter * exp(-d * vec3(0.10, 0.45, 1.6)) * vec3(1.05, 0.95, 0.9) +
                       vec3(70.0, 32.0, 2.0) * (1.0 - exp(-0.7 * d));
        float fr = fresnel(nv.z, vec3(0.05)).x;
        farbe = clamp(koerper * (1.0 - fr) + refl * fr + 1.1 * spec, 0.0, 255.0);
    }
#else
    {
        // Chrome.
        float luma = (refl.r + refl.g + refl.b) / 3.0;
        float kuehl = clamp(1.0 - luma / 150.0, 0.0, 1.0);
        farbe = refl * (1.0 - kuehl * vec3(0.22, 0.12, -0.04));
        farbe = max(farbe - 10.0, 0.0) * 1.12;
        farbe = mix(farbe, 205.0 + 50.0 * (1.0 - exp(-(farbe - 205.0) / 80.0)), greaterThan(farbe, vec3(205.0)));
        if (pf.da) farbe = pfuetzenSpiegel(farbe, spec, X, q, pw, wob, pf, xmax);
    }
#endif
    imageStore(texC, g, vec4(farbe, 1.0));
#if VWF_ART == 3
    imageStore(texE, g, vec4(glut, 1.0));
#endif
}
