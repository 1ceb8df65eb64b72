// 3 x 3 cells, each showing the whole live picture reduced to a third; once
// started, only the cell floor(extra.x) stays live and the others keep the
// stored previous output. extra.y: 1 when started.
layout(binding = 0) uniform sampler2D eingang;
layout(binding = 1) uniform sampler2D gespeichert;

void main() {
    vec2 zelle = min(floor(3.0 * uv), vec2(2.0));
    float index = 3.0 * zelle.y + zelle.x;
    vec2 lokal = bruch(3.0 * uv);
    vec3 c;
    if (u.extra.y < 0.5 || index == floor(u.extra.x))
        c = lin(eingang, lokal).rgb;
    else
        c = nah(gespeichert, uv).rgb;
    farbe = vec4(c, 1.0);
}
