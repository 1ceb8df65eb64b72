/*
 * Renders the band through the signal model and treats it like a camera picture. Row sums feed an
 * exposure follower whose gain stays in a GPU buffer, fokusSchritt moves the blur sigma, and the
 * last pass joins picture, highlights and display. The exposure passes must run first, because the
 * later ones read the gain they leave. A focus radius of 0 in the record marks a sharp picture and
 * selects the programs that read the band directly.
 */
#include "NativVHSCamcorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "EffektSchritt.h"
#include "NativVHSEchtCamcorder.h"
#include "Gpuprotokoll.h"
#include "vhs_shader.h"

NativVHSCamcorder::NativVHSCamcorder()
    : NativVHSEffekt("VHS Camcorder-Heimvideo", std::make_unique<NativVHSEchtCamcorder>(&NativVHSCamcorder::anzeige)) {}

const Shadertext& NativVHSCamcorder::shader() const {
    static const Shadertext t =
        vhsShadertext({&shader::vhs::nvhsCC_zeilen, &shader::vhs::nvhsCC_belichtung, &shader::vhs::nvhsCC_bildH, &shader::vhs::nvhsCC_bildV,
                       &shader::vhs::nvhsCC_hellH, &shader::vhs::nvhsCC_hellHB, &shader::vhs::nvhsCC_ende,
                       &shader::vhs::nvhsCC_endeB});
    return t;
}

void NativVHSCamcorder::aktivieren() {
    NativVHSEffekt::aktivieren();
    tick = 0;
    // An empty buffer makes original upload gain 1 and velocity 0 again.
    zustand = Puffer();
    fokus = 0;
    fokusZiel = 0;
}

int NativVHSCamcorder::radius(double s) {
    // The | 1 below makes the size odd: s = 0.4 gives 4, then 5 and radius 2; s = 1.8 gives 15 and
    // radius 7.
    const double n = std::floor(8.0 * s + 1.0 + 0.5);  // 8 s + 1 > 0: half away from zero
    return (static_cast<int>(n) | 1) / 2;
}

void NativVHSCamcorder::fokusSchritt(long long tick, double& fokus, double& ziel, std::mt19937& zufall) {
    // The target holds for 25 frames while the focus covers a fifth of the remaining way in each.
    // Once the target is back at 0, a focus of 1.79 falls below 0.3 on the ninth step.
    if (tick % 150 == 60)
        ziel = std::uniform_real_distribution<double>(0.8, 1.8)(zufall);
    else if (tick % 150 == 85)
        ziel = 0;
    fokus += (ziel - fokus) * 0.2;
}

std::vector<Vier> NativVHSCamcorder::saetze(double fokus, long long tick, int w, int h, float saat) {
    const int m = std::min(w, h);
    // A focus up to 0.3 counts as sharp and is stored as sigma 1 with radius 0. A blurred record
    // has at least radius 1, so original can take 0 as the sign for sharp. Bands with a side under
    // 5 are not blurred.
    const bool scharf = !(fokus > 0.3 && m >= 5);
    const double sh = std::max(w / 90.0, 1.0);
    return {Vier{float(scharf ? 1.0 : fokus), float(scharf ? 0 : radius(fokus)), float(sh), float(m >= 5 ? radius(sh) : 0)},
            Vier{float(tick & 0xFFFFFF), saat, 0, 0}};
}

std::pair<std::string, std::string> NativVHSCamcorder::texte(const std::tm& z) {
    static const char* const monate[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char d[32], u[32];
    // The clamp keeps the month inside the table; the year is fixed text.
    std::snprintf(d, sizeof d, "%s %02d 1994", monate[std::clamp(z.tm_mon, 0, 11)], z.tm_mday);
    std::snprintf(u, sizeof u, "%02d:%02d:%02d", z.tm_hour, z.tm_min, z.tm_sec);
    return {d, u};
}

void NativVHSCamcorder::anzeige(NativVHSLeinwand& l, int w, int h, const std::string& datum, const std::string& uhr,
                                bool rec) {
    if (w < 100 || h < 50) return;
    // The small-size values meet the divisions at their limits: 180 / 30 is 6, 168 / 14 is 12 and,
    // for the dot, 135 / 45 is 3. A 384 x 216 band gets margin 12, line step 15 and dot radius 4.
    const int b = w < 180 ? 6 : w / 30;
    const int L = h < 168 ? 12 : h / 14;
    const double skala = std::max(std::min(w, h) / 420.0, 0.4);
    const std::array<double, 3> gelb{250 / 255.0, 245 / 255.0, 200 / 255.0};
    NativVHSOSD::text(l, datum, b, h - b - L, skala, gelb, h, true);
    NativVHSOSD::text(l, uhr, b, h - b, skala, gelb, h, true);
    if (!rec) return;
    const int r = h < 135 ? 3 : h / 45;
    NativVHSOSD::kreis(l, b + 0.5 + r, b + 0.5 + r, r, {230 / 255.0, 30 / 255.0, 30 / 255.0});
    NativVHSOSD::text(l, "REC", b + 3 * r, b + 2 * r, skala, {235 / 255.0, 235 / 255.0, 235 / 255.0}, h, true);
}

void NativVHSCamcorder::original(EffektSchritt& s) {
    Textur* band = signal.rechnen(s, tick, 0.7f);
    if (!band) return s.durchreichen();
    const int w = band->breite(), h = band->hoehe();
    if (!zustand) {
        // Gain and its velocity, padded to one uniform record (the later passes read the gain as a block).
        zustand = Puffer::erzeugen(4 * sizeof(float));
        const float start[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        if (!zustand) {
            Gpuprotokoll::schreibe("VHS: Belichtungszustand kann nicht angelegt werden");
            return s.durchreichen();
        }
        zustand.neuBeschreiben(start, sizeof start);
    }
    // Four bytes a row. The buffer is replaced only when it is too small, so a lower band reuses
    // it.
    if (zeilenSummen.groesse() < static_cast<size_t>(h) * 4) zeilenSummen = Puffer::erzeugen(static_cast<size_t>(h) * 4);
    // The null keeps slot 1 free, so the sums sit at slot 2 both here and in the exposure pass.
    vhsRechnen(s, "nvhsCC_zeilen", {band}, {nullptr, &zeilenSummen}, h, 1);
    vhsGruppe(s, "nvhsCC_belichtung", {band}, {&zustand, &zeilenSummen});
    fokusSchritt(tick, fokus, fokusZiel, zufall);
    Textur* a = speicher.textur("a", w, h, Texturformat::rgba32f);
    Textur* bild = speicher.textur("bild", w, h, Texturformat::rgba32f);
    Textur* hell = speicher.textur("hell", w, h, Texturformat::rgba32f);
    Textur* aus = speicher.textur("aus", w, h);
    if (!a || !bild || !hell || !aus) return s.durchreichen();
    const std::vector<Vier> satz = saetze(fokus, tick, w, h, signal.saat);
    const Puffer p = vhsPuffer(satz);
    // The blurs give each invocation a run of kLauf pixels along the blur.
    const int laengs = (w + kLauf - 1) / kLauf, quer = (h + kLauf - 1) / kLauf;
    // A sharp focus leaves the picture the band times the gain: the later
    // passes make it from the band as they read it.
    const bool scharf = satz[0][1] == 0;
    const Textur* quelle = band;
    // Record and gain as uniform blocks: every dispatch ends in a full memory
    // barrier, so the gain the exposure pass wrote is visible to them.
    vhsSatzBinden({&p, &zustand});
    if (!scharf) {
        vhsRechnen(s, "nvhsCC_bildH", {band, a}, {}, laengs, h);
        vhsRechnen(s, "nvhsCC_bildV", {a, bild}, {}, w, quer);
        quelle = bild;
    }
    vhsRechnen(s, scharf ? "nvhsCC_hellHB" : "nvhsCC_hellH", {quelle, hell}, {}, laengs, h);
    const std::time_t jetzt = uhrzeit();
    std::tm lokal{};
    localtime_r(&jetzt, &lokal);
    const auto [datum, uhr] = texte(lokal);
    const bool zeigen = rec(tick);
    // The key holds both texts and the dot's state, which is all that changes in the display at a
    // given size.
    const Textur* layer = osd.anfordern(datum + uhr + (zeigen ? "R" : ""), w, h,
                                        [&](NativVHSLeinwand& l, int bw, int bh) { anzeige(l, bw, bh, datum, uhr, zeigen); });
    if (!layer) {
        // The record buffer p ends with this function, so this way out has to release the bindings
        // too.
        vhsSatzBinden({nullptr, nullptr});
        return s.durchreichen();
    }
    // A band of the frame's size is written straight into the frame.
    const bool direkt = s.ziel.breite() == w && s.ziel.hoehe() == h;
    vhsRechnen(s, scharf ? "nvhsCC_endeB" : "nvhsCC_ende", {quelle, hell, layer, direkt ? &s.ziel : aus}, {}, w, quer);
    vhsSatzBinden({nullptr, nullptr});
    if (!direkt) vhsAusgeben(s, *aus);
}
