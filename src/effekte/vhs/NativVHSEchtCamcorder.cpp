#include "NativVHSEchtCamcorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "EffektSchritt.h"

namespace {
// Whether every row of an h-high picture lies on an odd one of the 576 video lines,
// as the end pass finds them: int((y + 0.5) / h * 576) in floats.
bool alleZeilenUngerade(int h) {
    const auto hf = static_cast<float>(h);
    for (int y = 0; y < h; ++y)
        if ((static_cast<int>((static_cast<float>(y) + 0.5f) / hf * 576.0f) & 1) == 0) return false;
    return true;
}

double systemzeit() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

NativVHSEchtCamcorder::NativVHSEchtCamcorder(Anzeige anzeige) : jetzt(systemzeit), anzeige(std::move(anzeige)) {}

void NativVHSEchtCamcorder::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "uhr") {
        if (const std::optional<double> x = vhsZahl(wert)) {
            const double fest = *x;
            jetzt = [fest] { return fest; };
            return;
        }
    }
    NativVHSEchtBasis::option(schluessel, wert);
}

void NativVHSEchtCamcorder::aktivieren() {
    NativVHSEchtBasis::aktivieren();
    zustand = Puffer();
    hatVorher = false;
    fokus = 0;
    fokusZiel = 0;
}

void NativVHSEchtCamcorder::fokusSchritt() {
    NativVHSSaat g = zufall(0);
    const long long c = tick % 150;
    if (c == 60) fokusZiel = g.gleich(0.8, 1.8);
    if (c == 85) fokusZiel = 0;
    fokus += (fokusZiel - fokus) * 0.2;
}

std::vector<Vier> NativVHSEchtCamcorder::satz(int breite) const {
    const double W = breite;
    double sigma = 0, schritt = 1, n = 0;
    if (fokus > 0.3) {
        sigma = fokus * W / 384;
        schritt = std::max(sigma / 1.5, 1.0);
        n = std::ceil(3 * sigma / schritt);
    }
    const double sh = std::max(W / 90, 1.0) * 0.25;
    const double schritt2 = std::max(sh / 3, 1.0);
    const double nh = std::ceil(3 * sh / schritt2);
    return {Vier{static_cast<float>(std::max(sigma, 0.01)), static_cast<float>(schritt), static_cast<float>(n), 0},
            Vier{static_cast<float>(sh), static_cast<float>(schritt2), static_cast<float>(nh), 0},
            Vier{576, hatVorher ? 1.0f : 0.0f, 0, 0}};
}

std::string NativVHSEchtCamcorder::datumText(const std::tm& t) {
    static const char* const monate[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char text[32];
    std::snprintf(text, sizeof text, "%s %02d 1994", monate[std::clamp(t.tm_mon, 0, 11)], t.tm_mday);
    return text;
}

std::string NativVHSEchtCamcorder::uhrText(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::tm NativVHSEchtCamcorder::zeitpunkt(double sekunden) {
    // About +-3 million years: the year still fits the calendar's int.
    const auto t = static_cast<std::time_t>(std::clamp(std::floor(sekunden), -1e14, 1e14));
    std::tm z{};
    if (!localtime_r(&t, &z)) gmtime_r(&t, &z);
    return z;
}

NativVHSEcht::Parameter NativVHSEchtCamcorder::parameter() {
    NativVHSEcht::Parameter p = NativVHSEcht::bandStandard();
    p.peaking = 0.7f;
    p.lumaRauschen = 0.014f;
    p.chromaRauschen = 0.025f;
    p.zeitbasis = 0.0006f;
    p.saettigung = 0.95f;
    p.schwarz = 0.03f;
    p.dropouts = 0.0003f;
    return p;
}

void NativVHSEchtCamcorder::rendern(EffektSchritt& s) {
    ++tick;
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    if (!zustand) {
        zustand = Puffer::erzeugen(2 * sizeof(float));
        const float start[2] = {1.0f, 0.0f};
        if (zustand) zustand.neuBeschreiben(start, sizeof start);
    }
    const int qw = W < 4 ? 1 : W / 4, qh = H < 4 ? 1 : H / 4;
    Textur* mess = speicher.textur("mess", std::min(std::max(W, 1), 160), std::min(std::max(H, 1), 90));
    Textur* a = speicher.textur("a", W, H, Texturformat::rgba16f);
    Textur* b1 = speicher.textur("b1", W, H, Texturformat::rgba16f);
    Textur* b2 = speicher.textur("b2", W, H, Texturformat::rgba16f);
    Textur* quelle = speicher.textur("quelle", W, H, Texturformat::rgba16f);
    Textur* hellA = speicher.textur("hellA", qw, qh, Texturformat::rgba16f);
    Textur* hellB = speicher.textur("hellB", qw, qh, Texturformat::rgba16f);
    Textur* schmier = speicher.textur("schmier", qw, 1, Texturformat::r16f);
    // The canvases of the passes drawn with vhsFlaechig, full and quarter size.
    Textur* leinwand = speicher.textur("leinwand", W, H, Texturformat::r8);
    Textur* leinwandViertel = speicher.textur("leinwandViertel", qw, qh, Texturformat::r8);
    if (!zustand || !mess || !a || !b1 || !b2 || !quelle || !hellA || !hellB || !schmier || !leinwand ||
        !leinwandViertel)
        return s.durchreichen();
    vhsRechnen(s, "nvhs_flaecheRGB", {&s.eingang, mess}, {}, mess->breite(), mess->hoehe(), Vier{0, 0, 0, 0});
    // The exposure kernel adds the rows' channel sums, made by the effect's row kernel.
    const size_t zeilenBytes = static_cast<size_t>(mess->hoehe()) * 4;
    if (zeilenSummen.groesse() < zeilenBytes) zeilenSummen = Puffer::erzeugen(zeilenBytes);
    if (!zeilenSummen) return s.durchreichen();
    vhsRechnen(s, "nvhsCC_zeilen", {mess}, {nullptr, &zeilenSummen}, mess->hoehe(), 1);
    vhsGruppe(s, "nvhsCC_belichtung", {mess}, {&zustand, &zeilenSummen});
    fokusSchritt();
    std::vector<Vier> p = satz(W);
    Textur* bild = wechsel ? b2 : b1;
    Textur* vorher = wechsel ? b1 : b2;
    const Puffer pw = vhsPuffer(p);
    vhsSatzBinden({&pw, &zustand});
    // In focus (radius 0) the focus passes are one tap of weight 1: kernels without the loop.
    // Where every centre read is the texel itself, the down pass would copy the across
    // pass's picture unchanged (a linear read with weights 0 returns the texel; the
    // values are squares times a gain of 0.5...2, never -0): the across pass writes the
    // picture itself.
    // At such sizes the full-size pictures' centre reads also become texel fetches (the
    // "G" entries): the same values for a fraction of a linear read's work.
    const bool scharf = p[0][2] == 0;
    const bool genau = vhsZentrenGenau(W) && vhsZentrenGenau(H);
    if (scharf && genau) {
        vhsFlaechig(s, "nvhsECC_scharfHG", {&s.eingang, bild}, *leinwand);
    } else {
        vhsFlaechig(s, scharf ? "nvhsECC_scharfH" : "nvhsECC_fokusH", {&s.eingang, a}, *leinwand);
        vhsFlaechig(s, scharf ? "nvhsECC_scharfV" : "nvhsECC_fokusV", {a, bild}, *leinwand);
    }
    vhsFlaechig(s, "nvhsECC_hell", {bild, hellA}, *leinwandViertel);
    vhsFlaechig(s, "nvhsECC_weich", {hellA, hellB}, *leinwandViertel);
    p[1][3] = 1;  // vertical
    const Puffer ps = vhsPuffer(p);
    vhsSatzBinden({&ps});
    vhsFlaechig(s, "nvhsECC_weich", {hellB, hellA}, *leinwandViertel);
    vhsRechnen(s, "nvhsECC_schmier", {hellA, schmier}, {}, qw, 1);
    const std::tm moment = zeitpunkt(jetzt ? jetzt() : systemzeit());
    const std::string datum = datumText(moment), uhr = uhrText(moment);
    const bool rec = (tick / 18) % 2 == 0;
    const Textur* schild =
        osd.anfordern(datum + uhr + (rec ? "R" : ""), W, H, [&](NativVHSLeinwand& l, int w, int h) {
            if (anzeige) anzeige(l, w, h, datum, uhr, rec);
        });
    const Textur* leer = leerTextur();
    if (!schild) schild = leer;
    if (!schild) return s.durchreichen();
    vhsSatzBinden({&pw});
    const bool endeGenau = genau && schild->passt(W, H);  // not the 1 x 1 stand-in
    // Where the playback reads rows at their centres, the end pass also writes a row texture for it.
    const NativVHSEcht::Parameter par = parameter();
    Textur* quelleZ = endeGenau && NativVHSEcht::zeilenGenau(par, H)
                          ? speicher.textur("quelleZ", TexturBeschreibung{Texturformat::rgba16f, W, H, 0, false, true})
                          : nullptr;
    const bool nurVorher = hatVorher && alleZeilenUngerade(H);
    const char* ende = !endeGenau ? "nvhsECC_ende"
                       : quelleZ  ? (nurVorher ? "nvhsECC_endeGVZ" : "nvhsECC_endeGZ")
                                  : (nurVorher ? "nvhsECC_endeGV" : "nvhsECC_endeG");
    vhsFlaechig(s, ende, {bild, vorher, hellA, schmier, schild, quelle, quelleZ}, *leinwand);
    wechsel = !wechsel;
    hatVorher = true;
    wiedergabe(s, *quelle, par, nullptr, nullptr, nullptr, quelleZ);
}
