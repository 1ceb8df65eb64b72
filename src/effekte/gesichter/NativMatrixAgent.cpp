/*
 * Morphs the tracked face into the target and back once per loop. rendern first takes over the
 * shared morph state (drama flag, target version) and then starts the loop; abschnitt turns the
 * loop time into a progress p, lets zielNetz build one destination mesh, warps camera crop and
 * target onto it, matches the skin and mixes the two. Drama mode adds a pass fed by beulenPuffer.
 * The state has to be taken over before the loop runs, because abschnitt relies on drama_ and
 * ziel_ belonging together.
 */
#include "NativMatrixAgent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "BGRABild.h"
#include "GesichtsShader.h"
#include "gesichter_shader.h"

namespace {

constexpr double kPi = std::numbers::pi;

double glatt(double y) {
    y = std::clamp(y, 0.0, 1.0);
    return y * y * (3.0 - 2.0 * y);
}

}  // namespace

// The windows overlap: at p = 0.4 all four bulges are active, at p = 0.05 or below and from p =
// 0.9 on none is. The last one has a negative inflation and no push.
const std::array<NativMatrixAgent::Beule, 4> NativMatrixAgent::beulen{{
    {{0.0f, 0.55f}, {0.02f, -0.1f}, 0.1f, 0.8f, 0.3f, 0.55f, 0.12f},
    {{0.3f, 0.35f}, {0.22f, -0.05f}, 0.2f, 0.75f, 0.2f, 0.45f, 0.08f},
    {{-0.32f, 0.25f}, {-0.18f, 0.1f}, 0.3f, 0.9f, 0.19f, 0.45f, 0.07f},
    {{0.0f, -0.05f}, {0.0f, 0.3f}, 0.05f, 0.45f, 0.24f, -0.35f, 0.0f},
}};

const Shadertext& NativMatrixAgent::shader() const {
    static const Shadertext t = GesichtsShader::text(
        "ma", {&shader::gesichter::ma_hist, &shader::gesichter::ma_perz, &shader::gesichter::ma_summen,
               &shader::gesichter::ma_koef, &shader::gesichter::ma_haut, &shader::gesichter::ma_bild,
               &shader::gesichter::ma_beule});
    return t;
}

void NativMatrixAgent::option(const std::string& schluessel, const std::string& wert) {
    // Only the shared state is written; drama_ follows when rendern next compares the two. Any
    // value other than "An" switches the mode off.
    if (schluessel == "dramatik") Gesichtsmorph::dramatikSetzen(wert == "An");
}

double NativMatrixAgent::fortschritt(double t, bool drama) {
    // The floor wraps any t into the 10-second loop. For t = 12.3 without drama, x = 2.3 and (2.3
    // - 1) / 2.6 = 0.5, which glatt leaves at 0.5.
    const double x = t - 10.0 * std::floor(t / 10.0);
    if (x < 1.0) return 0.0;
    if (drama) {
        if (x < 5.2) return glatt((x - 1.0) / 4.2);
        if (x < 7.0) return 1.0;
        if (x < 9.0) return 1.0 - glatt((x - 7.0) / 2.0);
        return 0.0;
    }
    if (x < 3.6) return glatt((x - 1.0) / 2.6);
    if (x < 6.0) return 1.0;
    if (x < 8.6) return 1.0 - glatt((x - 6.0) / 2.6);
    return 0.0;
}

std::optional<std::vector<Punkt>> NativMatrixAgent::zielNetz(const std::vector<Punkt>& C, const std::vector<Punkt>& T,
                                                             double p0, bool drama) {
    if (C.size() < 28 || T.size() < 28) return std::nullopt;
    // The target aligned to the tracked eyes (a similarity as a complex factor).
    const Punkt m = T[21] - T[20], e = C[21] - C[20];
    const double mm = static_cast<double>(m.x) * m.x + static_cast<double>(m.y) * m.y;
    // Written as a negated comparison so that NaN coordinates are rejected along with coinciding
    // eyes, before the division by mm.
    if (!(mm > 1e-12)) return std::nullopt;
    // zr and zi are e / m as complex numbers, so one factor holds both turn and scale. With m =
    // (100, 0) and e = (0, 50) they are 0 and 0.5: a quarter turn at half size, which carries
    // T[21] exactly onto C[21].
    const double zr = (static_cast<double>(m.x) * e.x + static_cast<double>(m.y) * e.y) / mm;
    const double zi = (static_cast<double>(m.x) * e.y - static_cast<double>(m.y) * e.x) / mm;
    std::vector<Punkt> a(28);
    for (size_t j = 0; j < 28; ++j) {
        const double dx = T[j].x - T[20].x, dy = T[j].y - T[20].y;
        a[j] = {static_cast<float>(C[20].x + zr * dx - zi * dy), static_cast<float>(C[20].y + zr * dy + zi * dx)};
    }
    // The outline keeps its tracked place and the inner points go only halfway to the target's, so
    // the mesh still fits the player's head. The eyes are set directly to rid them of rounding.
    for (size_t j = 0; j < 20; ++j) a[j] = C[j];
    for (size_t j = 22; j < 28; ++j) a[j] = (C[j] + a[j]) / 2.0f;
    a[20] = C[20];
    a[21] = C[21];

    const float p = static_cast<float>(std::min(1.0, p0));
    std::vector<Punkt> D(28);
    for (size_t j = 0; j < 28; ++j) D[j] = C[j] * (1.0f - p) + a[j] * p;

    // Q is the unit vector from eye 20 to eye 21 and N is Q turned a quarter, down the face when
    // it is upright. Offsets along them, scaled by W, follow the head's tilt and size; the lower
    // bound avoids a division by zero.
    const Punkt Q = (C[21] - C[20]) / std::max(laenge(C[21] - C[20]), 1e-5f);
    const Punkt N{-Q.y, Q.x};
    const float W = laenge(C[0] - C[10]);
    // sin² is 0 at p = 0 and p = 1 and peaks at 0.5, so all extra motion below fades out at both
    // ends and the held morph rests on the plain blend.
    const float s2 = static_cast<float>(std::pow(std::sin(kPi * p), 2.0));
    for (size_t j = 0; j < 20; ++j) {
        const float phi = static_cast<float>(2.0 * kPi * j / 20.0);
        D[j] += Q * (W * 0.045f * s2 * std::cos(phi) * (1.0f + 0.3f * std::sin(3.0f * phi + 5.0f * p)));
    }
    D[22] += Q * (W * 0.03f * s2 * static_cast<float>(std::sin(2.0 * kPi * p)));
    for (size_t j : {24u, 26u, 27u}) D[j] += N * (W * 0.035f * s2);
    D[23] += N * (W * 0.035f * s2) - Q * (W * 0.03f * s2);
    D[25] += N * (W * 0.035f * s2) + Q * (W * 0.03f * s2);

    if (drama) {
        // kd adds a tremor of 6.5 swings over the progress. At p = 0.5 that is 3.25 turns, the
        // sine is 1 and kd is 1.3.
        const float kd = s2 * (1.0f + 0.3f * static_cast<float>(std::sin(2.0 * kPi * 6.5 * p)));
        for (size_t j = 0; j < 20; ++j) {
            const float phi = static_cast<float>(2.0 * kPi * j / 20.0);
            // Splits the outline by the sign of the sine: points 1 to 9 spread sideways and move
            // along N, points 11 to 19 draw in slightly and move along N less.
            const float lo = std::max(0.0f, std::sin(phi)), up = std::max(0.0f, -std::sin(phi));
            D[j] += kd * (std::cos(phi) * W * Q * (0.14f * lo - 0.05f * up) + W * N * (0.1f * lo + 0.06f * up));
        }
        D[22] += Q * (W * 0.07f * kd * static_cast<float>(std::sin(3.0 * kPi * p)));
        D[23] += kd * W * (-0.17f * Q + 0.06f * N);
        D[25] += kd * W * (0.17f * Q + 0.06f * N);
        // Points 26 and 27 are driven apart by 0.2 * kd * W, which is 0.26 W at p = 0.5.
        D[26] += -0.04f * kd * W * N;
        D[27] += 0.16f * kd * W * N;
        D[24] += 0.07f * kd * W * N;
    }
    return D;
}

std::vector<float> NativMatrixAgent::beulenPuffer(double p) {
    std::vector<float> f;
    for (const Beule& b : beulen) {
        const double r = (p - b.t0) / (b.t1 - b.t0);
        // An inactive bulge still writes its eight floats, so the buffer size and each bulge's
        // position stay fixed; the last float tells active (1) from inactive (0). Leaving here
        // also keeps the sine below positive, as a negative base with exponent 1.5 would give NaN.
        if (r <= 0.0 || r >= 1.0) {
            f.insert(f.end(), {0, 0, 1, 0, 0, 0, 0, 0});
            continue;
        }
        const float huelle =
            static_cast<float>(std::pow(std::sin(kPi * r), 1.5) * (1.0 + 0.35 * std::sin(2.0 * kPi * 6.5 * p)));
        const float e = static_cast<float>(glatt(r));
        // For the first bulge at p = 0.45, r and e are 0.5 and the centre lies at (0.01, 0.225),
        // halfway along its path.
        const Punkt c = b.start + (b.ende - b.start) * e;
        const Punkt d = (b.ende - b.start) / std::max(laenge(b.ende - b.start), 1e-5f);
        f.insert(f.end(), {c.x, c.y, b.radius, b.aufblaehen * huelle, d.x, d.y, b.schub * huelle, 1.0f});
    }
    return f;
}

void NativMatrixAgent::rendern(EffektSchritt& s) {
    const Gesichtsmorph::Zustand z = Gesichtsmorph::zustand();
    if (z.dramatik != drama_) {
        // The loop starts again with the next accepted detection.
        drama_ = z.dramatik;
        verfolger.seitVergessen();
    }
    // zielVersion_ starts at -1, so a first version of 0 or more also passes here. Dropping the
    // texture makes abschnitt upload the new target on its next active frame.
    if (z.version != zielVersion_) {
        zielVersion_ = z.version;
        ziel_ = z.ziel ? z.ziel : Gesichtsmorph::standard();
        zielTextur_ = Textur();
        verfolger.zuruecksetzen();
    }
    rendernSchleife(s);
}

bool NativMatrixAgent::abschnitt(EffektSchritt& s, const std::vector<Punkt>& C, const GesichtsPunkte::Ausschnitt& box,
                                 double t) {
    const double p0 = fortschritt(t, drama_);
    Textur* kl = klein();
    if (p0 <= 0.0 || !kl || !ziel_) return false;
    if (!zielTextur_) {
        BGRABild b(ziel_->breite, ziel_->hoehe);
        // Swaps red and blue, since the target is stored as RGBA and the texture is BGRA. The loop
        // stops at the end of the shorter buffer.
        for (size_t i = 0; i + 3 < ziel_->rgba.size() && i + 3 < b.daten.size(); i += 4) {
            b.daten[i] = ziel_->rgba[i + 2];
            b.daten[i + 1] = ziel_->rgba[i + 1];
            b.daten[i + 2] = ziel_->rgba[i];
            b.daten[i + 3] = ziel_->rgba[i + 3];
        }
        zielTextur_ = Textur::erzeugen({Texturformat::bgra8, ziel_->breite, ziel_->hoehe});
        if (!zielTextur_ || !zielTextur_.hochladen(b)) {
            zielTextur_ = Textur();
            einmalMelden("the target face cannot be put on the GPU; the picture passes unchanged");
            return false;
        }
    }
    const auto D = zielNetz(C, ziel_->punkte, p0, drama_);
    if (!D) return false;
    const double p = std::min(1.0, p0);

    const Punkt Q = (C[21] - C[20]) / std::max(laenge(C[21] - C[20]), 1e-5f);
    const Punkt N{-Q.y, Q.x};
    const float W = laenge(C[0] - C[10]);
    // The face centre is midway between the middle of the eyes and point 26: eyes around (100, 80)
    // and point 26 at (100, 140) give (100, 110).
    const Punkt c = ((C[20] + C[21]) / 2.0f + C[26]) / 2.0f;
    GDaten d = GDaten::aus(box, *D);
    d.p[0] = {static_cast<float>(p), W, C[22].y, drama_ ? 1.0f : 0.0f};
    d.p[1] = {c.x, c.y, Q.x, Q.y};
    d.p[2] = {N.x, N.y, 0.0f, 0.0f};

    Textur* O = textur("O");
    Textur* A = textur("A");
    Textur* M = textur("M");
    Textur* Mb = textur("Mb");
    Textur* hilf = textur("hilf");
    Textur* bild = textur("bild");
    Textur* alpha = textur("alpha");
    Puffer daten = d.puffer();
    Puffer hist = zaehler(513), perz = zaehler(4), summen = zaehler(12), koef = zaehler(9);
    if (!O || !A || !M || !Mb || !hilf || !bild || !alpha || !daten || !hist || !perz || !summen || !koef) return false;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;

    // Both warps end on the same mesh D with the same triangles, so O and A line up feature by
    // feature and can be mixed pixel by pixel.
    netz(s, *kl, d.box, *O, daten, d.box, C, *D, ziel_->dreiecke);
    netz(s, zielTextur_, Vier{0.0f, 0.0f, static_cast<float>(ziel_->breite), static_cast<float>(ziel_->hoehe)}, *A,
         daten, d.box, ziel_->punkte, *D, ziel_->dreiecke);

    // The order matters: each pass up to koef fills a buffer that a later one reads, and haut
    // needs the finished coefficients.
    s.rechnen(k("hist"), {A, kl}, {&daten, &hist}, w, h);
    s.rechnen(k("perz"), {}, {&hist, &perz}, 1, 1);
    s.rechnen(k("summen"), {A, kl}, {&daten, &perz, &summen}, w, h);
    s.rechnen(k("koef"), {}, {&perz, &summen, &koef}, 1, 1);
    s.rechnen(k("haut"), {A, M}, {&daten, &koef}, w, h);
    // The softening grows with the face: W = 260 gives 1.0, and below W = 104 it stays at 0.4.
    weich(s, *M, *hilf, *Mb, d.box, std::max(W / 260.0, 0.4), false);

    // The bulges need an intermediate picture, so bild writes to R and WA and beule produces the
    // final bild and alpha. At p = 1 every bulge window is closed and the direct path suffices.
    if (drama_ && p > 0.0 && p < 1.0) {
        Textur* R = textur("R");
        Textur* WA = textur("WA");
        const std::vector<float> b = beulenPuffer(p);
        Puffer beul = Puffer::erzeugen(b.size() * sizeof(float));
        if (!R || !WA || !beul) return false;
        beul.schreiben(b.data(), b.size() * sizeof(float));
        s.rechnen(k("bild"), {O, Mb, kl, R, WA}, {&daten}, w, h);
        s.rechnen(k("beule"), {R, bild, WA, alpha}, {&daten, &beul}, w, h);
    } else {
        s.rechnen(k("bild"), {O, Mb, kl, bild, alpha}, {&daten}, w, h);
    }
    return true;
}
