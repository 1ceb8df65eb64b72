/*
 * Simulates worn film on a small copy of the picture. planen advances the state and packs one
 * frame's decisions into records; rendern then shrinks and softens the input, measures its mean
 * grey, makes grain and an exposure grid, and combines them in the main pass. Tears and burns are
 * further passes over that result. The frame shown is either this result or the picture held in
 * letztes_, scaled up to the target.
 */
#include "NativUralterFilm.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "Zeit.h"
#include "glitch_shader.h"

namespace {
float filmF(double v) { return static_cast<float>(v); }
int64_t abschneiden(double v) { return static_cast<int64_t>(std::trunc(v)); }
}  // namespace

// The members are initialised before this body runs, so rng is ready and the pattern takes its
// first draws, ahead of those of any frame.
NativUralterFilm::NativUralterFilm() : EinfacherEffekt("Uralter Film (1910er)", "Retro & VHS") { musterZiehen(); }

const Shadertext& NativUralterFilm::shader() const {
    static const Shadertext text{&shader::glitch::grFilmFlaeche, &shader::glitch::grFilmWeich,
                                 &shader::glitch::grFilmMittelTeile, &shader::glitch::grFilmMittel,
                                 &shader::glitch::grFilmKorn, &shader::glitch::grFilmKnotenFeld, &shader::glitch::grFilmHaupt,
                                 &shader::glitch::grFilmEreignis, &shader::glitch::grHochLinear};
    return text;
}

// Positions and lengths are kept as fractions of the picture, so the same pattern survives a
// change of size. Clearing first lets a second call replace the pattern instead of adding to it.
void NativUralterFilm::musterZiehen() {
    kratzer.clear();
    staub.clear();
    for (int i = 0; i < 5; ++i) {
        Kratzer k;
        k.x = rng.gleich();
        k.breite = static_cast<int>(1 + rng.modulo(3));
        k.staerke = 0.3 + 0.6 * rng.gleich();
        k.laenge = 0.3 + 0.7 * rng.gleich();
        kratzer.push_back(k);
    }
    for (int i = 0; i < 30; ++i) {
        Staub s;
        s.x = rng.gleich();
        s.y = rng.gleich();
        s.groesse = static_cast<int>(1 + rng.modulo(5));
        s.staerke = 0.1 + 0.9 * rng.gleich();
        staub.push_back(s);
    }
}

// Cutting towards zero makes a jump die out in a few frames and treats both signs alike: 20
// becomes 16, 12, 9, 7, 5, 4, 3, 2, 1 and then 0.
int64_t NativUralterFilm::sprungSetzen(int64_t sprung) {
    return std::abs(sprung) < 2 ? 0 : abschneiden(static_cast<double>(sprung) * 0.8);
}

// One factor for both sides keeps the aspect ratio, and the limit of 1.0 prevents enlarging. For
// 1920 x 1080 the width decides with 0.21875, which gives 420 x 236.
std::pair<int, int> NativUralterFilm::kopieGroesse(int w, int h) {
    const double s = std::min({1.0, 420.0 / std::max(1, w), 330.0 / std::max(1, h)});
    return {std::max(1, static_cast<int>(std::nearbyint(w * s))), std::max(1, static_cast<int>(std::nearbyint(h * s)))};
}

NativUralterFilm::Plan NativUralterFilm::planen(int B, int H, double jetzt) {
    Plan p;
    // Counted up before use, so the first frame after a reset has n = 1, which rendern relies on
    // to fill letztes_.
    p.n = static_cast<int>(++zaehler);
    const double a = static_cast<double>(zaehler);

    const int64_t saat = rng.modulo(1u << 24);
    const double k = 1.3 + 0.15 * std::sin(0.02 * a);
    const double korn = 20.0 + 5.0 * std::sin(0.1 * a);
    // A random walk with a slow sine push: each frame starts from the last value, and the clamp
    // stops it from drifting into black or white.
    flackern = std::clamp(flackern + rng.normal(0.0, 0.05) + 0.02 * std::sin(0.2 * a), 0.5, 1.5);
    const double vx = 0.5 * B * (1.0 + 0.1 * std::sin(0.02 * a));
    const double vy = 0.5 * H * (1.0 + 0.1 * std::cos(0.03 * a));

    std::vector<Vier> paare;
    for (const Kratzer& kr : kratzer) {
        const int64_t xs = abschneiden(kr.x * B);
        const int64_t hell = abschneiden(kr.staerke * 255.0);
        const int64_t dunkel = abschneiden(kr.staerke * 50.0);
        // The start is drawn from the room that the length leaves. With laenge 0.5 and H = 330 it
        // lies in rows 0 to 164 and the scratch runs for 165 rows. The draw is made even if the
        // scratch is dropped below, which keeps later draws in step.
        const int64_t erste = abschneiden(rng.gleich() * (1.0 - kr.laenge) * H);
        const int64_t ende = std::min<int64_t>(H, abschneiden(kr.laenge * H + static_cast<double>(erste)));
        const int64_t rechts = std::min<int64_t>(xs + kr.breite, B);
        if (ende > erste && rechts > xs) {
            // A scratch takes two records, place and then look, so kratzerZahl is half the size of
            // this list.
            paare.push_back(Vier{filmF(xs), filmF(rechts - xs), filmF(erste), filmF(ende)});
            paare.push_back(Vier{filmF(hell), filmF(dunkel), 0.7f, 0.0f});
        }
    }
    if (rng.gleich() < 0.05) {
        const int64_t zahl = 1 + rng.modulo(2);
        for (int64_t i = 0; i < zahl; ++i) {
            const int64_t spalte = rng.modulo(static_cast<uint64_t>(B));
            const int64_t breite = 1 + rng.modulo(2);
            const double l = 0.2 + 0.7 * rng.gleich();
            const int64_t erste = abschneiden(rng.gleich() * (1.0 - l) * H);
            const int64_t ende = std::min<int64_t>(H, abschneiden(l * H + static_cast<double>(erste)));
            const int64_t rechts = std::min<int64_t>(spalte + breite, B);
            if (ende > erste) {
                paare.push_back(Vier{filmF(spalte), filmF(rechts - spalte), filmF(erste), filmF(ende)});
                paare.push_back(Vier{255.0f, 0.0f, 0.8f, 0.0f});
            }
        }
    }

    std::vector<Vier> flecken;
    for (const Staub& st : staub) {
        // The second draw is made just for visible specks, so the number of draws differs from
        // frame to frame.
        if (rng.gleich() < 0.3) {
            const int64_t grau = rng.gleich() < 0.7 ? abschneiden(st.staerke * 255.0) : abschneiden(st.staerke * 30.0);
            flecken.push_back(Vier{filmF(abschneiden(st.x * B)), filmF(abschneiden(st.y * H)), filmF(st.groesse), filmF(grau)});
        }
    }
    if (rng.gleich() < 0.2) {
        const int64_t zahl = 5 + rng.modulo(15);
        for (int64_t i = 0; i < zahl; ++i) {
            const bool hell = rng.gleich() < 0.7;
            const int64_t grau = hell ? 200 + rng.modulo(56) : rng.modulo(50);
            const int64_t x = rng.modulo(static_cast<uint64_t>(B));
            const int64_t y = rng.modulo(static_cast<uint64_t>(H));
            const int64_t r = 1 + rng.modulo(3);
            flecken.push_back(Vier{filmF(x), filmF(y), filmF(r), filmF(grau)});
        }
    }

    // The second chance draws a number only if the first misses and more than two seconds have
    // passed since the last jump.
    if (rng.gleich() < 0.02 || (jetzt - letzterSprung > 2.0 && rng.gleich() < 0.3)) {
        sprung = rng.modulo(41) - 20;
        letzterSprung = jetzt;
    }
    // A new jump is damped in the frame that draws it, so a draw of 20 is already shown as 16.
    sprung = sprungSetzen(sprung);

    p.kratzerZahl = static_cast<int>(paare.size() / 2);
    p.staubZahl = static_cast<int>(flecken.size());
    p.haupt = {Vier{filmF(B), filmF(H), filmF(a), filmF(saat)}, Vier{filmF(k), filmF(korn), filmF(flackern), 0.0f},
               Vier{filmF(vx), filmF(vy), filmF(std::hypot(0.5 * B, 0.5 * H)), 0.0f},
               Vier{filmF(abschneiden(2.0 * std::sin(0.2 * a))), filmF(sprung), filmF(p.kratzerZahl), filmF(p.staubZahl)}};
    // The order is fixed by the counts in the fourth record: scratch pairs start at index 4,
    // specks at 4 + 2 * kratzerZahl.
    p.haupt.insert(p.haupt.end(), paare.begin(), paare.end());
    p.haupt.insert(p.haupt.end(), flecken.begin(), flecken.end());

    if (rng.gleich() < 0.005) p.riss = filmriss(B, H);
    // Here the draw comes before the clock test, so it is used up in every frame, even while a
    // burn is barred.
    if (rng.gleich() < 0.002 && jetzt - letzterBrand > 10.0) {
        p.brand = brandloch(B, H);
        letzterBrand = jetzt;
    }

    // Uses the factor left by the previous frame, 1.0 at the start. Since the factor moves between
    // 0.8 and 1.2, the period is 16 to 24 frames and cannot become a zero divisor.
    const int64_t periode = abschneiden(fpsFaktor * 20.0);
    p.gehalten = zaehler % periode == 0;
    fpsFaktor = 1.0 + 0.2 * std::sin(0.03 * a);
    // A held frame is never stored, so the picture on show is not overwritten before it is drawn.
    p.merken = zaehler % 2 == 0 && !p.gehalten;
    return p;
}

bool NativUralterFilm::texturenMachen(int w, int h) {
    const auto [B, H] = kopieGroesse(w, h);
    klein_ = Textur::erzeugen({Texturformat::bgra8, B, H});
    detail_ = Textur::erzeugen({Texturformat::bgra8, B, H});
    mittel_ = Textur::erzeugen({Texturformat::r32f, 1, 1});
    teile_ = Textur::erzeugen({Texturformat::r32f, 1024, 1});
    korn_ = Textur::erzeugen({Texturformat::r32f, B + 2, H + 2});
    knoten_ = Textur::erzeugen({Texturformat::r32f, std::max(2, B / 4), std::max(2, H / 4)});
    haupt_ = Textur::erzeugen({Texturformat::bgra8, B, H});
    ereignis_ = Textur::erzeugen({Texturformat::bgra8, B, H});
    letztes_ = Textur::erzeugen({Texturformat::bgra8, B, H});
    if (klein_ && detail_ && mittel_ && teile_ && korn_ && knoten_ && haupt_ && ereignis_ && letztes_) return true;
    // klein_ stands for the whole set: while it is empty, rendern tries to make the textures
    // again.
    klein_ = Textur();
    return false;
}

void NativUralterFilm::rendern(EffektSchritt& s) {
    const int w = s.ziel.breite(), h = s.ziel.hoehe();
    // Compares the target size and not the copy size, because different targets can share one copy
    // size.
    if (!klein_ || groesse_ != std::make_pair(w, h)) {
        groesse_ = {w, h};
        zaehler = 0;
        if (!texturenMachen(w, h)) {
            Gpuprotokoll::schreibe("Uralter Film (1910er): textures cannot be made; the picture passes unchanged");
            s.durchreichen();
            return;
        }
    }
    const int B = klein_.breite(), H = klein_.hoehe();
    const Plan plan = planen(B, H, Zeit::jetzt());

    // At full size the area average and the final scaling are exact copies.
    const bool voll = B == w && H == h;
    if (voll) s.kopieren(s.eingang, klein_);
    else zeichner_.zeichnen(s, "grFilmFlaeche", &klein_, {&s.eingang}, {Vier{filmF(B), filmF(H), 0.0f, 0.0f}});
    s.zeichnen("grFilmWeich", &detail_, std::vector<const Textur*>{&klein_});
    // Gives the new held picture a content before the first even frame stores one.
    if (plan.n == 1) s.kopieren(detail_, letztes_);
    // The order matters from here: partial sums, then their mean in mittel_, then the main pass
    // that reads it.
    s.rechnen("grFilmMittelTeile", {&detail_, &teile_}, {}, 1024, 1);
    s.rechnen("grFilmMittel", {&detail_, &teile_, &mittel_}, {}, 1024, 1);
    zeichner_.rechnen(s, "grFilmKorn", {&korn_}, plan.haupt, B + 2, H + 2);
    zeichner_.rechnen(s, "grFilmKnotenFeld", {&knoten_}, plan.haupt, knoten_.breite(), knoten_.hoehe());
    zeichner_.zeichnen(s, "grFilmHaupt", &haupt_, {&detail_, &mittel_, &korn_, &knoten_}, plan.haupt);
    // The swap leaves the newest picture in haupt_ after each event, so a burn in the same frame
    // works on the torn picture.
    for (const auto* ereignis : {&plan.riss, &plan.brand})
        if (*ereignis) {
            zeichner_.zeichnen(s, "grFilmEreignis", &ereignis_, {&haupt_}, **ereignis);
            std::swap(haupt_, ereignis_);
        }
    const Textur& zeigen = plan.gehalten ? letztes_ : haupt_;
    if (plan.merken) s.kopieren(haupt_, letztes_);
    if (voll) s.kopieren(zeigen, s.ziel);
    else s.zeichnen("grHochLinear", nullptr, std::vector<const Textur*>{&zeigen});
}
