/*
 * Prepares a scene for the chrome melt and draws it without any simulation. vorbereiten builds
 * mask, relief, repaired background, room and studio map on the CPU. For each frame zeitleiste
 * turns the time into one parameter record, the first pass writes the field a_, two blurs of it
 * follow, and the last pass shades the picture from all three. Since a frame depends only on its
 * time and the prepared scene, frames can be skipped or repeated freely.
 */
#include "NativFluessigmetall.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "verwandlungen_shader.h"

namespace {

// One painting step of the studio map: rows and columns inclusive.
struct Malschritt {
    int y0, y1, x0, x1;
    enum { mal, setzen, verlauf } art;
    float f;                     // factor of `mal`
    std::array<float, 3> farbe;  // colour of `setzen`
};

// The order counts, as later steps work on what earlier ones left. In row 20, column 100, a value
// of 100 becomes 100 * 0.22 + 169.4 = 191.4 by the gradient and then about 61 by the factor 0.32.
// The two wide bars come last and so cross the upright panels. Values above 255 are intended: the
// map is float.
constexpr std::array<Malschritt, 11> kStudioSchritte{{
    {0, 59, 0, 511, Malschritt::verlauf, 0.22f, {}},
    {18, 22, 0, 511, Malschritt::mal, 0.32f, {}},
    {28, 102, 0, 58, Malschritt::setzen, 0.0f, {290.0f, 300.0f, 315.0f}},
    {28, 102, 455, 511, Malschritt::setzen, 0.0f, {290.0f, 300.0f, 315.0f}},
    {112, 124, 0, 511, Malschritt::mal, 0.22f, {}},
    {16, 227, 185, 230, Malschritt::setzen, 0.0f, {340.0f, 350.0f, 365.0f}},
    {18, 203, 293, 355, Malschritt::setzen, 0.0f, {265.0f, 280.0f, 300.0f}},
    {16, 227, 231, 237, Malschritt::setzen, 0.0f, {12.0f, 15.0f, 20.0f}},
    {40, 210, 280, 285, Malschritt::setzen, 0.0f, {410.0f, 410.0f, 400.0f}},
    {57, 62, 170, 365, Malschritt::setzen, 0.0f, {18.0f, 21.0f, 25.0f}},
    {153, 160, 170, 365, Malschritt::setzen, 0.0f, {20.0f, 24.0f, 30.0f}},
}};

}  // namespace

NativFluessigmetall::~NativFluessigmetall() { beenden(); }

const Shadertext& NativFluessigmetall::shader() const {
    namespace k = shader::verwandlungen;
    static const Shadertext t{&k::lm36_gauss, &k::lm36_flaeche, &k::lm36_ausgabe, &k::lm36_live,
                              &k::lm36_szene, &k::lm36_feld,    &k::lm36_bild};
    return t;
}

NativFluessigmetall::Param NativFluessigmetall::zeitleiste(double t, const VwCV::Kasten& rahmen, int w, int h) {
    const double bx = rahmen.x, by = rahmen.y, bw = rahmen.b, bh = rahmen.h;
    const double W = w, H = h;
    Param p;
    p.rahmen = {static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh)};
    p.groesse = {static_cast<float>(W), static_cast<float>(H)};
    const double mm = glatt(t / 1.5);
    const double melt = glatt((t - 1.7) / 6.0);
    const double reveal = glatt(t / 0.35);
    p.t = static_cast<float>(t);
    p.mm = static_cast<float>(mm);
    p.melt = static_cast<float>(melt);
    p.reveal = static_cast<float>(reveal);
    p.center = static_cast<float>(bx + 0.5 * bw);
    // The pool surface starts at the lower edge of the person box, at most on the last row, and
    // rises by 3.5 % of the scene height as the melt completes.
    p.floor = static_cast<float>(std::min(by + bh, H - 1.0) - 0.035 * H * melt);
    // A small rest of 0.015 remains at full melt, so the scale never reaches 0.
    p.scale = static_cast<float>(1.0 - 0.985 * melt);
    p.spread = static_cast<float>(1.0 + 0.22 * melt);
    // The radius grows with the root of the melt, quickly at first: from 0.16 to 0.70 of the box
    // width, but no more than 0.45 of the scene. The lower bound of 2 keeps it above zero for a
    // tiny box.
    p.rx = static_cast<float>(std::max(std::min((0.54 * std::sqrt(melt) + 0.16) * bw, 0.45 * W), 2.0));
    p.ry = static_cast<float>(std::max((0.078 * std::sqrt(melt) + 0.012) * bh, 2.0));
    p.poolTiefe = static_cast<float>(0.042 * bh * melt);
    // Stays at 1 until the melt ends at 7.7 s and then falls towards 0.32; at t = 10.7 it is about
    // 0.56.
    p.settling = static_cast<float>(0.32 + 0.68 * std::exp(-0.35 * std::max(t - 7.7, 0.0)));
    return p;
}

VwFeld NativFluessigmetall::studio(const VwFeld& raum) {
    VwFeld s = raum.map([](float c) { return c * 0.7f + 20.0f; });
    for (const Malschritt& m : kStudioSchritte)
        for (int y = m.y0; y <= m.y1 && y < s.h; ++y)
            for (int x = m.x0; x <= m.x1 && x < s.b; ++x)
                for (int c = 0; c < 3 && c < s.k; ++c) {
                    float& v = s.at(x, y, c);
                    switch (m.art) {
                        case Malschritt::verlauf:
                            // The divisor 59 is the last row of the gradient step, so the added
                            // light runs from 205 in row 0 to 100 in row 59. Changing the rows of
                            // that step means changing it too.
                            v = v * m.f + (205.0f - 105.0f * static_cast<float>(y) / 59.0f);
                            break;
                        case Malschritt::mal:
                            v = v * m.f;
                            break;
                        case Malschritt::setzen:
                            v = m.farbe[static_cast<std::size_t>(c)];
                            break;
                    }
                }
    return s;
}

std::optional<VwVorbereitung> NativFluessigmetall::vorbereiten(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                               const VwVision::Ergebnis& ergebnis) {
    // 1: the person mask, by contrast when the analysis gave none.
    std::vector<std::uint8_t> binaer;
    std::optional<Gesichtsrechteck> gesicht;
    Merkmale merkmale;
    std::string label = VwVorbereiten::kAusKontur;
    if (ergebnis.istPerson()) {
        binaer = ergebnis.portrait.maske;
        gesicht = ergebnis.portrait.gesicht;
        merkmale = ergebnis.portrait.merkmale;
        label = VwVorbereiten::kAusVision;
    } else {
        binaer = VwVorbereiten::konturMaske(rgb, b, h);
    }
    // 2.
    const bool passt = b > 0 && h > 0 && rgb.size() == static_cast<std::size_t>(b) * h * 3;
    const auto m = passt ? VwVorbereiten::maske(binaer, b, h) : std::nullopt;
    VwVorbereitung v = VwVorbereiten::ohnePerson(rgb, b, h, label);
    // Without a usable mask, or when rgb does not hold three bytes per pixel, the result stays the
    // one without a person and no later step runs.
    if (!m) return v;
    v.maske = m->weich;
    v.fest = m->fest;
    v.rahmen = m->rahmen;
    const float bw = static_cast<float>(v.rahmen.b);
    const float bh = static_cast<float>(v.rahmen.h);
    // 3: the body from the distance to its outline, with head and face.
    const float f = std::max(0.1f * bw, 4.0f);
    // The root makes a rounded body, steep at the outline and flatter inside. With a box 300 wide
    // f is 30: a distance of 30 gives a height of 30, a distance of 120 only 60.
    VwFeld r = VwCV::abstand(v.fest, b, h, true).map([f](float d) { return std::sqrt(d * f); });
    r = VwVorbereiten::reliefGeschaetzt(r, v.fest, v.rahmen, gesicht, merkmale);
    // 4-5: the picture's own shading as detail.
    const float s = gesicht ? gesicht->b : std::min(0.42f * bh, 0.6f * bw);
    const VwFeld g1 = VwCV::gauss(VwVorbereiten::grau(rgb, b, h), 2.0f);
    const VwFeld g2 = VwCV::gauss(g1, 8.0f);
    for (std::size_t i = 0; i < r.d.size(); ++i)
        r.d[i] = std::max(0.0f, r.d[i] + (g1.d[i] - g2.d[i]) * s * 0.035f) * v.maske.d[i];
    v.tiefe = VwCV::gauss(r, 1.4f);
    // 6-8: the background without the person, no plate.
    v.reparaturMaske = VwVorbereiten::dehnen(v.fest, b, h, 5);
    for (std::uint8_t& x : v.reparaturMaske) x = x ? 255 : 0;
    v.ausgebessert = VwVorbereiten::ausbessern(rgb, b, h, v.reparaturMaske);
    VwVorbereiten::hintergrund(v, std::nullopt);
    // 9: the room, desaturated with stronger contrast.
    VwFeld raum = VwCV::gauss(VwCV::linear(v.hintergrund, 512, 256, false), 1.2f);
    for (std::size_t p = 0; p < raum.pixel(); ++p) {
        float* c = &raum.d[p * 3];
        const float mittel = (c[0] + c[1] + c[2]) / 3.0f;
        // Each channel keeps 28 % of its own value and takes 72 % of the mean, then is stretched
        // by 1.45 about 110: a grey of 110 becomes 105, one of 180 becomes 206.5. The limits 8 and
        // 230 keep black and white out of the room.
        for (int k = 0; k < 3; ++k) c[k] = std::clamp((c[k] * 0.28f + mittel * 0.72f - 110.0f) * 1.45f + 105.0f, 8.0f, 230.0f);
    }
    // 10: the studio.
    v.umgebung = VwCV::gauss(studio(raum), 1.5f);
    v.raum = std::move(raum);
    // 11.
    v.bodenPx = std::min(v.rahmen.y + v.rahmen.h + 1, h);
    return v;
}

std::vector<VwVorrat::Art> NativFluessigmetall::vorratArten(int b, int h) const {
    std::vector<VwVorrat::Art> arten = VwVerwandlung::vorratArten(b, h);
    for (int i = 0; i < 4; ++i) arten.push_back({Texturformat::rgba32f, b, h});
    return arten;
}

void NativFluessigmetall::einrichten(EffektSchritt&, const VwVorbereitung& v) {
    for (Textur* t : {&a_, &zw_, &a1_, &a3_}) *t = vorrat.nehmen(Texturformat::rgba32f, v.b, v.h);
    if (!a_ || !zw_ || !a1_ || !a3_) einmalMelden("Arbeitstexturen fehlen, das eingefrorene Bild bleibt stehen");
}

// Releasing a_ is enough to stop the drawing, since zeichnenLive returns false without it;
// einrichten takes all four anew.
void NativFluessigmetall::zuruecksetzen() { a_ = Textur(); }

bool NativFluessigmetall::zeichnenLive(EffektSchritt& s, double t) {
    if (!v || !a_ || !zw_ || !a1_ || !a3_ || !ergebnis || !szeneTex || !*szeneTex || !maskeTex || !tiefeTex ||
        !hgTex || !umgebungTex || !raumTex)
        return false;
    const Param p = zeitleiste(t, v->rahmen, v->b, v->h);
    Puffer& puffer = ring.naechster(sizeof(Param));
    if (!puffer || !puffer.neuBeschreiben(&p, sizeof(Param))) return false;
    const int b = v->b;
    const int h = v->h;
    if (!VwGPU::rechnen(s, "lm36_feld", {&maskeTex, &tiefeTex, &a_}, {&puffer}, b, h)) return false;
    VwGPU::vwGauss(s, px(), a_, zw_, a1_, 0.85f);
    // Both blurs start from the unblurred a_ and share zw_ as scratch, so they must run one after
    // the other.
    VwGPU::vwGauss(s, px(), a_, zw_, a3_, 3.0f);
    return VwGPU::rechnen(s, "lm36_bild", {&a_, &a1_, &a3_, szeneTex.get(), &hgTex, &umgebungTex, &raumTex, &ergebnis},
                          {&puffer}, b, h);
}
