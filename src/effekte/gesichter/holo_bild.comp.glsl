// The hologram of the crop: the equalised face in hologram colour with scan
// lines, wire, fill and glow, revealed above the moving scan line.
#include "gs_gemeinsam.glsl"
#include "holo_gemeinsam.glsl"
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 0) uniform sampler2D klein;
layout(binding = 1) uniform sampler2D W;
layout(binding = 2) uniform sampler2D Wb;
layout(binding = 3, rgba32f) uniform writeonly image2D bild;
layout(binding = 4, rgba16f) uniform writeonly image2D alpha;
layout(std430, binding = 1) readonly buffer Daten { GDaten d; };
layout(std430, binding = 2) readonly buffer Tabelle { uint tab[]; };

void main() {
    ivec2 g = ivec2(gl_GlobalInvocationID.xy);
    if (!imGitter(g)) return;
    ivec2 o = ivec2(d.box.xy);
    ivec2 q = g + o;
    int cw = int(d.box.z);
    float scan = d.p[0].x, burst = d.p[0].y, flackern = d.p[0].z;

    float gesicht = gs_maske(vec2(g), d, 1.0, 0.05);
    vec2 fuv = gs_uv(vec2(g), d);
    float linie = -0.75 + 1.6 * scan;
    float oben = clamp((linie - fuv.y) / 0.03, 0.0, 1.0);

    int xs = g.x;
    vec4 st = d.p[1];
    if (st.x > 0.5 && float(g.y) >= st.y && float(g.y) < st.z) xs = modPos(xs - int(st.w), cw);
    vec3 quelle = roundEven(255.0 * texelFetch(klein, ivec2(xs + o.x, q.y), 0).rgb);
    float e = float(tab[gs_grau8(quelle)]) / 255.0;
    vec3 holo = HOLO_FARBE * (0.15 + 0.85 * e) * flackern;
    if (g.y % 3 == 0) holo *= 0.55;

    vec3 ausschnitt = roundEven(255.0 * texelFetch(klein, q, 0).rgb);
    vec3 matt = 0.22 * holo + 0.18 * ausschnitt;
    float draht = texelFetch(W, q, 0).r, fuellung = texelFetch(W, q, 0).g;
    float schein = 1.6 * texelFetch(Wb, q, 0).r;
    float licht = clamp(draht + schein, 0.0, 1.5);

    float haut = burst <= 0.001 ? gesicht : gesicht * (1.0 - gs_glatt(1.6 * burst));
    vec3 h = matt + (holo - matt) * haut;
    h = h * (1.0 - fuellung) + HOLO_FARBE * fuellung;
    h += 0.8 * HOLO_FARBE * licht + 60.0 * draht;

    float decke = clamp(max(gesicht, max(3.0 * fuellung, schein)), 0.0, 1.0) * oben;
    float ab = (fuv.y - linie) / 0.012;
    float kante = (abs(fuv.x) < 0.7 && scan < 1.0) ? exp(-ab * ab) : 0.0;
    vec3 ergebnis = ausschnitt * (1.0 - decke) + h * decke + kante * vec3(180.0, 240.0, 255.0);
    imageStore(bild, q, vec4(ergebnis / 255.0, 1.0));
    imageStore(alpha, q, vec4(clamp(max(decke, kante), 0.0, 1.0)));
}
