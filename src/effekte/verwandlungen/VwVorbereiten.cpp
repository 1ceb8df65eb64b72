/*
 * Turns a frozen RGB picture and a binary person mask into the prepared scene of a transformation.
 * `verwandlung` runs the steps in a fixed order on one `VwVorbereitung`: masks, relief, repaired
 * picture, background, environment map, with later steps reading fields that earlier ones filled.
 * A mask that is mis-sized or covers too little ends in `ohnePerson`, whose empty box marks a
 * scene without a person. `hintergrundBerechnen` leaves its input scene unchanged, so a background
 * can be computed again from the same scene with a newer plate.
 */
#include "VwVorbereiten.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "VwGrabCut.h"
#include "VwInpaint.h"
#include "VwZufall.h"

namespace VwVorbereiten {

namespace {

std::size_t flaeche(int b, int h) { return static_cast<std::size_t>(b) * static_cast<std::size_t>(h); }

// Demands the exact byte count for k channels. The sign checks come first, so a negative size
// never reaches the cast in `flaeche`.
bool passend(const std::vector<std::uint8_t>& bytes, int b, int h, int k) {
    return b > 0 && h > 0 && bytes.size() == flaeche(b, h) * static_cast<std::size_t>(k);
}

VwFeld nullen(int b, int h, int k) { return VwFeld(b, h, k); }

// The seed of the relief's texture noise: its generator starts at 0xE49F9748D5FFE76C.
constexpr std::uint64_t kReliefSaat = 1991;

// One facial bump or dent. `gewicht` and `rx` are fractions of the face width, `ry` of the face
// height; a negative weight sinks the surface.
struct Merkmal {
    const char* name;
    float gewicht;
    float rx;
    float ry;
};

// The names must match the keys of `punkte` in `reliefGeschaetzt`: its operator[] lookup would
// insert a default point for an unknown name.
constexpr std::array<Merkmal, 4> kMerkmalTabelle{{
    {"nose", 0.19f, 0.11f, 0.20f},
    {"leftEye", -0.07f, 0.13f, 0.07f},
    {"rightEye", -0.07f, 0.13f, 0.07f},
    {"outerLips", -0.035f, 0.22f, 0.04f},
}};

// A bright rectangle in the 512 x 256 environment map. Both ends of each range are inclusive, so
// x1 must stay below 512 and y1 below 256.
struct Fenster {
    int x0, x1, y0, y1;
    float staerke;
};

constexpr std::array<Fenster, 7> kFensterTabelle{{
    {180, 226, 14, 150, 420.0f},
    {296, 334, 22, 118, 360.0f},
    {60, 120, 30, 58, 330.0f},
    {400, 470, 18, 44, 300.0f},
    {238, 290, 0, 12, 380.0f},
    {452, 462, 70, 150, 280.0f},
    {20, 90, 150, 160, 170.0f},
}};

}  // namespace

// Returns none when the bytes do not fit the size or too little of the mask survives; otherwise
// `weich` holds 0..1 and `fest` holds 0 or 1.
std::optional<Masken> maske(const std::vector<std::uint8_t>& binaer, int b, int h) {
    if (!passend(binaer, b, h, 1)) return std::nullopt;
    const VwFeld roh = VwFeld::maske(binaer, b, h).map([](float v) { return v / 255.0f; });
    Masken m;
    m.weich = VwCV::gauss(roh, 0.65f);
    m.fest.assign(flaeche(b, h), 0);
    std::size_t gesetzt = 0;
    // Thresholding the blurred mask rather than the raw one drops specks: under a normalised
    // Gaussian of 0.65 a lone set pixel peaks near 0.38 and stays below 0.45.
    for (std::size_t i = 0; i < m.fest.size(); ++i)
        if (m.weich.d[i] > 0.45f) {
            m.fest[i] = 1;
            ++gesetzt;
        }
    // At least 1.5 % of the picture must be set, and never fewer than 8 pixels: a 400 x 300
    // picture needs 1800.
    if (static_cast<double>(gesetzt) < std::max(8.0, 0.015 * static_cast<double>(flaeche(b, h)))) return std::nullopt;
    const auto kasten = VwCV::rahmen(m.fest, b, h);
    if (!kasten || kasten->b <= 0) return std::nullopt;
    m.rahmen = *kasten;
    return m;
}

// The rectangle leaves b / 20 columns free at each side and one row at top and bottom; b = 400
// gives x = 20 and width 360. Pictures with a side of 23 or less get an all-zero mask, which
// `maske` then rejects.
std::vector<std::uint8_t> konturMaske(const std::vector<std::uint8_t>& rgb, int b, int h) {
    if (std::min(b, h) > 23)
        return VwGrabCut::maske(rgb, b, h, VwGrabCut::Rechteck{b / 20, 1, b - 2 * (b / 20), h - 2}, 3, 1);
    return std::vector<std::uint8_t>(flaeche(std::max(0, b), std::max(0, h)), 0);
}

// The maps become 1 x 1 placeholders, while mask and `fest` keep the full size.
// `hintergrundBerechnen` sees the empty box and hands the placeholder background back unchanged.
VwVorbereitung ohnePerson(const std::vector<std::uint8_t>& szene, int b, int h, const std::string& segmentierung) {
    VwVorbereitung v;
    v.b = b;
    v.h = h;
    v.szene = szene;
    const int mb = std::max(0, b);
    const int mh = std::max(0, h);
    v.maske = nullen(mb, mh, 1);
    v.fest.assign(flaeche(mb, mh), 0);
    v.rahmen = {};
    v.tiefe = nullen(1, 1, 1);
    v.hintergrund = nullen(1, 1, 3);
    v.umgebung = nullen(1, 1, 3);
    v.raum = nullen(1, 1, 3);
    v.ausgebessert = nullen(1, 1, 3);
    v.bodenPx = 0;
    v.abdeckung = 0.0f;
    v.segmentierung = segmentierung;
    return v;
}

VwVorbereitung verwandlung(const std::vector<std::uint8_t>& szene, int b, int h, const std::vector<std::uint8_t>& binaer,
                           const std::optional<Gesichtsrechteck>& gesicht, const Merkmale& merkmale,
                           const std::string& segmentierung, const VwPlatte* platte) {
    // The scene is checked before the mask, so everything below can index both as b x h.
    const auto m = passend(szene, b, h, 3) ? maske(binaer, b, h) : std::nullopt;
    if (!m) return ohnePerson(szene, b, h, segmentierung);
    VwVorbereitung v = ohnePerson(szene, b, h, segmentierung);
    v.maske = m->weich;
    v.fest = m->fest;
    v.rahmen = m->rahmen;
    v.gesicht = gesicht;
    v.merkmale = merkmale;
    v.schutz = std::make_shared<const VwPlatte::Schutz>(VwPlatte::Schutz{dehnen(v.fest, b, h, 7), szene});
    // Needs mask, box, face and landmarks in `v` already, since it reads all of them.
    relief(v);
    v.reparaturMaske = dehnen(v.fest, b, h, 5);
    // Later steps treat this mask as bytes and divide it by 255. Left at 1, it would give a blend
    // weight of only 1/255 and the person would stay in the background.
    for (std::uint8_t& x : v.reparaturMaske) x = x ? 255 : 0;
    v.ausgebessert = ausbessern(szene, b, h, v.reparaturMaske);
    // Must follow the repair mask and the repaired picture and precede `umgebung`, which reads the
    // background. Without a plate the repaired picture alone fills the hole.
    hintergrund(v, platte ? platte->stand() : std::nullopt);
    umgebung(v);
    // One row past the first row below the box, limited to h. A box with y = 40 and height 200
    // gives 241, or 225 in a picture 225 rows high, where it is no valid row index.
    v.bodenPx = std::min(v.rahmen.y + v.rahmen.h + 1, h);
    return v;
}

void relief(VwVorbereitung& v) {
    const int b = v.b;
    const int h = v.h;
    const float rw = static_cast<float>(v.rahmen.b);
    const float rh = static_cast<float>(v.rahmen.h);
    // 1-2: distance to the outline, blurred, as a rounded body.
    VwFeld abstand = VwCV::gauss(VwCV::abstand(v.fest, b, h, true), std::max(0.03f * rw, 1.0f));
    const float f = std::max(0.1f * rw, 4.0f);
    // The root makes the body rise steeply at the outline and flatten inside: with a box 100 wide
    // f is 10, so distance 2.5 gives height 5, 10 gives 10 and 40 gives 20.
    VwFeld r = abstand.map([f](float d) { return std::sqrt(d * f); });
    // 3: head and face.
    r = reliefGeschaetzt(r, v.fest, v.rahmen, v.gesicht, v.merkmale);
    // 4: shading detail of the picture itself.
    const VwFeld g2 = VwCV::gauss(grau(v.szene, b, h), 2.0f);
    // Blurring g2 again leaves g2 - g8 as mid-sized shading only. Spots brighter than their
    // surroundings rise and darker ones sink; with a = 60 a difference of 0.1 moves the height by
    // 0.12.
    const VwFeld g8 = VwCV::gauss(g2, 8.0f);
    const float a = std::min(0.42f * rh, 0.6f * rw);
    for (std::size_t i = 0; i < r.d.size(); ++i) r.d[i] += (g2.d[i] - g8.d[i]) * a * 0.02f;
    // 5: two octaves of seeded texture noise, stretched vertically.
    VwZufall zufall = VwZufall::ausSaat(kReliefSaat);
    VwFeld summe(b, h, 1);
    const std::array<std::pair<float, float>, 2> oktaven{{{std::max(0.02f * rw, 2.0f), 0.35f},
                                                          {std::max(0.05f * rw, 4.0f), 1.0f}}};
    // Both octaves draw from the same generator, so changing their order or number changes the
    // pattern.
    for (const auto& [s, gewicht] : oktaven) {
        const VwFeld n = VwCV::gauss(zufall.normalFeld(b, h), s, 1.8f * s);
        // Blurring shrinks the noise by an amount that depends on s. Dividing by the remaining
        // spread makes `gewicht` alone set each octave's strength; the small addend avoids
        // division by zero.
        const float teiler = n.streuung() + 0.000001f;
        for (std::size_t i = 0; i < summe.d.size(); ++i) summe.d[i] += n.d[i] / teiler * gewicht;
    }
    // 6-7.
    for (std::size_t i = 0; i < r.d.size(); ++i) r.d[i] = std::max(0.0f, r.d[i] + summe.d[i] * a * 0.004f) * v.maske.d[i];
    // This blur runs after the multiplication by the soft mask, so the heights fade out softly
    // across the outline instead of ending at it.
    v.tiefe = VwCV::gauss(r, 1.1f);
}

// Guesses a face from the body box when none was detected. The centre is the mean column of the
// mask in the box's upper third, or the box centre if no pixel is set there. A box 100 wide and
// 300 high at y = 20 gives a face 60 wide and 67.2 high whose top is at 32.
Gesichtsrechteck gesichtGeschaetzt(const std::vector<std::uint8_t>& fest, int b, int h, const VwCV::Kasten& rahmen) {
    const float rw = static_cast<float>(rahmen.b);
    const float rh = static_cast<float>(rahmen.h);
    const int von = std::max(0, rahmen.y);
    const int bis = std::min(h - 1, rahmen.y + std::max(1, rahmen.h / 3) - 1);
    long long summe = 0;
    long long anzahl = 0;
    if (fest.size() == flaeche(b, h))
        for (int y = von; y <= bis; ++y)
            for (int x = 0; x < b; ++x)
                if (fest[static_cast<std::size_t>(y) * b + x]) {
                    summe += x;
                    ++anzahl;
                }
    const float cx = anzahl > 0 ? static_cast<float>(summe) / static_cast<float>(anzahl)
                                : static_cast<float>(rahmen.x) + 0.5f * rw;
    const float gw = std::min(0.42f * rh, 0.6f * rw);
    const float gh = 1.12f * gw;
    return {cx - 0.5f * gw, static_cast<float>(rahmen.y) + 0.04f * rh, gw, gh};
}

// Models a head dome and four features on the given relief. It ignores the body outline and may
// return negative heights; `relief` clamps and masks the result afterwards.
VwFeld reliefGeschaetzt(const VwFeld& relief, const std::vector<std::uint8_t>& fest, const VwCV::Kasten& rahmen,
                        const std::optional<Gesichtsrechteck>& gesicht, const Merkmale& merkmale) {
    const int b = relief.b;
    const int h = relief.h;
    const Gesichtsrechteck g = gesicht ? *gesicht : gesichtGeschaetzt(fest, b, h, rahmen);
    const float gx = g.x, gy = g.y, gw = g.b, gh = g.h;
    Merkmale punkte{
        {"nose", {gx + 0.5f * gw, gy + 0.57f * gh}},
        {"leftEye", {gx + 0.3f * gw, gy + 0.36f * gh}},
        {"rightEye", {gx + 0.7f * gw, gy + 0.36f * gh}},
        {"outerLips", {gx + 0.5f * gw, gy + 0.79f * gh}},
    };
    // Detected landmarks replace the estimated positions one by one, so a partial detection still
    // yields all four points. Unknown names are ignored.
    for (const auto& [name, p] : merkmale)
        if (punkte.count(name)) punkte[name] = p;
    std::array<Punkt, 4> lage{};
    for (std::size_t i = 0; i < kMerkmalTabelle.size(); ++i) lage[i] = punkte[kMerkmalTabelle[i].name];

    VwFeld aus = relief;
    const float kx = std::max(0.63f * gw, 1.0f);
    const float ky = std::max(0.78f * gh, 1.0f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float ex = (fx - gx - 0.5f * gw) / kx;
            const float ey = (fy - gy - 0.4f * gh) / ky;
            const float e = ex * ex + ey * ey;
            const float kopf = 0.4f * gw * std::sqrt(std::max(0.0f, 1.0f - e));
            // The dome wins where it is higher. The old relief is damped to 60 % at the head
            // centre and to about 95 % at e = 1, so the change fades out without a step.
            float wert = std::max(kopf, (1.0f - 0.4f * std::exp(-2.0f * e)) * relief.at(x, y));
            for (std::size_t i = 0; i < kMerkmalTabelle.size(); ++i) {
                const Merkmal& m = kMerkmalTabelle[i];
                const float dx = (fx - lage[i].x) / std::max(m.rx * gw, 1.0f);
                const float dy = (fy - lage[i].y) / std::max(m.ry * gh, 1.0f);
                // With a face 60 wide the nose adds up to 11.4 and each eye takes away up to 4.2.
                wert += std::exp(-0.5f * (dx * dx + dy * dy)) * m.gewicht * gw;
            }
            aus.at(x, y) = wert;
        }
    return aus;
}

// Returns 0..1 in byte steps: pure red gives 76.245, rounded to 76, so about 0.298. Bytes that do
// not fit the size give an all-zero field.
VwFeld grau(const std::vector<std::uint8_t>& rgb, int b, int h) {
    VwFeld g(std::max(0, b), std::max(0, h), 1);
    if (!passend(rgb, b, h, 3)) return g;
    for (std::size_t i = 0; i < g.d.size(); ++i) {
        const float l = 0.299f * rgb[i * 3] + 0.587f * rgb[i * 3 + 1] + 0.114f * rgb[i * 3 + 2];
        g.d[i] = std::round(l) / 255.0f;  // half away from zero
    }
    return g;
}

std::vector<std::uint8_t> dehnen(const std::vector<std::uint8_t>& maske, int b, int h, int k) {
    return VwCV::morph(maske, b, h, k, true);
}

// Fills the hole at half size, so 401 x 300 is worked on as 200 x 150, with at least one pixel per
// side. The enlarged result is soft everywhere, which is why `hintergrundBerechnen` uses it only
// inside the repair area.
VwFeld ausbessern(const std::vector<std::uint8_t>& szene, int b, int h, const std::vector<std::uint8_t>& reparatur) {
    const int hb = b < 3 ? 1 : b / 2;
    const int hh = h < 3 ? 1 : h / 2;
    const std::vector<std::uint8_t> klein = VwCV::linear(VwFeld::rgb(szene, b, h), hb, hh, true).bytes();
    const std::vector<std::uint8_t> maskeKlein = VwCV::linear(VwFeld::maske(reparatur, b, h), hb, hh, true).bytes();
    const std::vector<std::uint8_t> gefuellt = VwInpaint::telea(klein, hb, hh, maskeKlein, 4);
    return VwCV::linear(VwFeld::rgb(gefuellt, hb, hh), b, h, true);
}

// Starts from the repaired picture, mixes in the plate where it is trusted, then sets the result
// into the sharp scene. If the scene has no person or its fields do not fit, the existing
// background and coverage come back.
Hintergrund hintergrundBerechnen(const VwVorbereitung& v, const std::optional<VwPlatte::Stand>& platte) {
    const int b = v.b;
    const int h = v.h;
    const std::size_t n = flaeche(std::max(0, b), std::max(0, h));
    const bool mitPerson = v.rahmen.b > 0 && passend(v.szene, b, h, 3) && v.reparaturMaske.size() == n &&
                           v.ausgebessert.b == b && v.ausgebessert.h == h && v.ausgebessert.k == 3;
    if (!mitPerson) return {v.hintergrund, v.abdeckung};

    VwFeld kopie = v.ausgebessert;
    float abdeckung = 0.0f;
    if (platte && platte->b == b && platte->h == h && platte->bild.size() == n * 3 && platte->konfidenz.size() == n) {
        std::vector<float> unterschiede;
        for (std::size_t i = 0; i < n; ++i) {
            // Only pixels outside the repair area can be compared, because inside it the scene
            // shows the person.
            if (v.reparaturMaske[i] != 0 || !(platte->konfidenz[i] > VwPlatte::kSicher)) continue;
            float s = 0.0f;
            for (int c = 0; c < 3; ++c) s += std::abs(platte->bild[i * 3 + c] - static_cast<float>(v.szene[i * 3 + c]));
            unterschiede.push_back(s / 3.0f);
        }
        // Rejects a plate that does not match this scene, or offers too few pixels to tell. The
        // median lets a minority of changed places pass: channel differences of 30, 12 and 6 count
        // as 16 for that pixel.
        if (unterschiede.size() >= 50 && VwPlatte::median(unterschiede) < 22.0f) {
            VwFeld w(b, h, 1);
            // Confidence 0.5 or less gives weight 0, 0.75 gives 0.5 and 1 gives 1. The blur that
            // follows hides seams between plate and repair.
            for (std::size_t i = 0; i < n; ++i) w.d[i] = std::clamp((platte->konfidenz[i] - 0.5f) * 2.0f, 0.0f, 1.0f);
            w = VwCV::gauss(w, 1.5f);
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) {
                    float& x = kopie.d[i * 3 + c];
                    x = (1.0f - w.d[i]) * x + w.d[i] * platte->bild[i * 3 + c];
                }
            double summe = 0.0;
            std::size_t innen = 0;
            for (std::size_t i = 0; i < n; ++i)
                if (v.reparaturMaske[i] != 0) {
                    summe += w.d[i];
                    ++innen;
                }
            // Mean plate weight inside the repair area. It stays 0 when no plate was used, and an
            // empty area counts as fully covered.
            abdeckung = innen > 0 ? static_cast<float>(summe / static_cast<double>(innen)) : 1.0f;
        }
    }
    // The soft edge of the repair area, blurred the way byte pictures are.
    const VwFeld m = VwCV::gauss(VwFeld::maske(v.reparaturMaske, b, h), 1.0f, std::nullopt, true);
    VwFeld bild(b, h, 3);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = m.d[i] / 255.0f;
        for (int c = 0; c < 3; ++c)
            bild.d[i * 3 + c] = kopie.d[i * 3 + c] * a + static_cast<float>(v.szene[i * 3 + c]) * (1.0f - a);
    }
    return {std::move(bild), abdeckung};
}

// Replaces background and coverage only; `umgebung` and `raum` keep their values until `umgebung`
// runs again.
void hintergrund(VwVorbereitung& v, const std::optional<VwPlatte::Stand>& platte) {
    Hintergrund neu = hintergrundBerechnen(v, platte);
    v.hintergrund = std::move(neu.bild);
    v.abdeckung = neu.abdeckung;
}

VwFeld umgebungKarte(const VwFeld& raum) {
    VwFeld karte(512, 256, 3);
    for (int j = 0; j < 256; ++j) {
        const float t = static_cast<float>(j) / 255.0f;
        std::array<float, 3> farbe{};
        // Tested before the split at t = 0.47, which falls near row 120 inside this strip, so the
        // dark horizon covers the change between the two gradients.
        if (j >= 117 && j <= 126) {
            farbe = {5.28f, 6.16f, 8.8f};
        } else if (t < 0.47f) {
            const float q = 1.0f - 1.6f * t;
            farbe = {0.88f * (78.0f * q + 26.0f), 0.88f * (90.0f * q + 30.0f), 0.88f * (108.0f * q + 38.0f)};
        } else {
            farbe = {0.88f * (34.0f * (1.4f - t)), 0.88f * (34.0f * (1.4f - t)), 0.88f * (36.0f * (1.4f - t))};
        }
        for (int l = 0; l < 512; ++l)
            for (int c = 0; c < 3; ++c) {
                // A room picture of another size counts as black rather than being read out of
                // range.
                const float r = (raum.b == 512 && raum.h == 256 && raum.k == 3) ? raum.at(l, j, c) : 0.0f;
                karte.at(l, j, c) = 0.12f * r + farbe[static_cast<std::size_t>(c)];
            }
    }
    // The windows overwrite the gradient, room share and horizon strip instead of adding to them,
    // so they must come last.
    for (const Fenster& f : kFensterTabelle)
        for (int k = f.y0; k <= f.y1; ++k) {
            const float fall = 1.0f - 0.35f * static_cast<float>(k - f.y0) / static_cast<float>(std::max(f.y1 - f.y0, 1));
            for (int l = f.x0; l <= f.x1; ++l) {
                const float a = (static_cast<float>(l) - static_cast<float>(f.x0 + f.x1) / 2.0f) /
                                std::max(static_cast<float>(f.x1 - f.x0) / 2.0f, 1.0f);
                // Full strength at the top centre, 55 % at the side edges, 65 % at the bottom row.
                // The first window runs from 420 at its top centre to 273 below, above 255 on
                // purpose of no clamp here.
                const float hell = (1.0f - 0.45f * a * a) * fall * f.staerke;
                karte.at(l, k, 0) = 0.96f * hell;
                karte.at(l, k, 1) = hell;
                karte.at(l, k, 2) = 1.04f * hell;
            }
        }
    return karte;
}

void umgebung(VwVorbereitung& v) {
    VwFeld raum = VwCV::gauss(VwCV::linear(v.hintergrund, 512, 256, false), 0.8f);
    for (std::size_t p = 0; p < raum.pixel(); ++p) {
        float* c = &raum.d[p * 3];
        const float m = (c[0] + c[1] + c[2]) / 3.0f;
        // Cuts saturation to 45 %, then stretches contrast around 118, which lands on 100. Grey
        // 200 becomes 202.5, and grey 38 or darker becomes 0.
        for (int k = 0; k < 3; ++k) c[k] = std::clamp(((c[k] - m) * 0.45f + m - 118.0f) * 1.25f + 100.0f, 0.0f, 255.0f);
    }
    const VwFeld karte = umgebungKarte(raum);
    const VwFeld fein = VwCV::gauss(karte, 0.7f);
    const VwFeld grob = VwCV::gauss(karte, 9.0f);
    VwFeld u(512, 256, 3);
    // The wide blur adds a glow around the windows while the fine share keeps their shape.
    for (std::size_t i = 0; i < u.d.size(); ++i) u.d[i] = 0.7f * fein.d[i] + 0.3f * grob.d[i];
    v.raum = std::move(raum);
    v.umgebung = std::move(u);
}

}  // namespace VwVorbereiten
