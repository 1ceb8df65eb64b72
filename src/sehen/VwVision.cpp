#include "VwVision.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "ArbeitsBild.h"
#include "GesichtsErkennung.h"
#include "VwCV.h"

namespace VwVision {

namespace {

std::size_t flaeche(int b, int h) { return static_cast<std::size_t>(b) * static_cast<std::size_t>(h); }

bool passend(const std::vector<std::uint8_t>& rgb, int b, int h) {
    return b > 0 && h > 0 && rgb.size() == 3 * flaeche(b, h);
}

bool passt(const std::optional<VwPlatte::Stand>& p, int b, int h) {
    return p && p->b == b && p->h == h && p->bild.size() == 3 * flaeche(b, h) && p->konfidenz.size() == flaeche(b, h);
}

// Whether the plate trusts at least half of the picture.
bool platteSicher(const std::optional<VwPlatte::Stand>& p, int b, int h) {
    if (!passt(p, b, h)) return false;
    const auto n = std::count_if(p->konfidenz.begin(), p->konfidenz.end(), [](float k) { return k > VwPlatte::sicher; });
    return 2 * static_cast<std::size_t>(n) >= p->konfidenz.size();
}

// Largest channel difference between picture and plate at pixel i.
float abweichung(const std::vector<std::uint8_t>& rgb, const VwPlatte::Stand& p, std::size_t i) {
    float d = 0.0f;
    for (std::size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(float(rgb[3 * i + c]) - p.bild[3 * i + c]));
    return d;
}

// Grey erosion or dilation with a 3 × 3 window; cells outside are ignored.
std::vector<std::uint8_t> grauMorph(const std::vector<std::uint8_t>& m, int b, int h, bool dehnen) {
    auto wahl = [dehnen](std::uint8_t a, std::uint8_t c) { return dehnen ? std::max(a, c) : std::min(a, c); };
    std::vector<std::uint8_t> zeilen(m.size()), aus(m.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            std::uint8_t v = m[i];
            if (x > 0) v = wahl(v, m[i - 1]);
            if (x < b - 1) v = wahl(v, m[i + 1]);
            zeilen[i] = v;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            std::uint8_t v = zeilen[i];
            if (y > 0) v = wahl(v, zeilen[i - b]);
            if (y < h - 1) v = wahl(v, zeilen[i + b]);
            aus[i] = v;
        }
    return aus;
}

// A box of doubles clamped to the picture as whole pixels; none when empty.
std::optional<VwGrabCut::Rechteck> geklemmt(double x0, double y0, double x1, double y1, int b, int h) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    const int l = static_cast<int>(std::clamp(std::floor(x0), 0.0, double(b)));
    const int o = static_cast<int>(std::clamp(std::floor(y0), 0.0, double(h)));
    const int r = static_cast<int>(std::clamp(std::ceil(x1), 0.0, double(b)));
    const int u = static_cast<int>(std::clamp(std::ceil(y1), 0.0, double(h)));
    if (r <= l || u <= o) return std::nullopt;
    return VwGrabCut::Rechteck{l, o, r - l, u - o};
}

void fuellen(std::vector<std::uint8_t>& m, int b, const VwGrabCut::Rechteck& r, std::uint8_t wert) {
    for (int y = r.y; y < r.y + r.h; ++y)
        std::fill_n(m.begin() + static_cast<std::ptrdiff_t>(y) * b + r.x, r.b, wert);
}

bool drin(const std::optional<VwGrabCut::Rechteck>& r, int x, int y) {
    return r && x >= r->x && x < r->x + r->b && y >= r->y && y < r->y + r->h;
}

struct Gesicht {
    std::optional<Gesichtsrechteck> rechteck;
    Merkmale merkmale;
};

Gesicht gesichtSuchen(const std::vector<std::uint8_t>& rgb, int b, int h, GesichtsQuelle& quelle) {
    Gesicht g;
    const ArbeitsBild bild = ArbeitsBild::ausRgb(rgb.data(), b, h);
    std::vector<GesichtsFund> funde;
    try {
        funde = quelle.finden(bild);
    } catch (const std::exception&) {
        return g;
    }
    // A box that is no finite positive size is no face.
    std::erase_if(funde, [](const GesichtsFund& f) {
        const Gesichtsrechteck& r = f.rechteck;
        return !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.b) || !std::isfinite(r.h) || r.b <= 0.0f ||
               r.h <= 0.0f;
    });
    const GesichtsFund* gewaehlt = GesichtsErkennung::groesstes(funde);
    if (!gewaehlt) return g;
    g.rechteck = gewaehlt->rechteck;
    try {
        g.merkmale = GesichtsErkennung::mittelpunkte(quelle.regionen(bild, *gewaehlt));
    } catch (const std::exception&) {
        // A face without landmarks is still a face.
    }
    return g;
}

// GrabCut on the part of the picture that can change, with a ring of fixed
// background around it for the background colours: the rest of the picture
// is fixed background and would stay so, and the cut costs time per pixel.
std::vector<std::uint8_t> ausschnittSchneiden(const std::vector<std::uint8_t>& rgb, int b, int h,
                                              const std::vector<std::uint8_t>& labels) {
    std::vector<std::uint8_t> offen(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i) offen[i] = labels[i] != VwGrabCut::hintergrund ? 1 : 0;
    const auto r = VwCV::rahmen(offen, b, h);
    if (!r) return std::vector<std::uint8_t>(labels.size(), 0);
    const double ring = std::max(8, b / 16);
    const auto a = geklemmt(r->x - ring, r->y - ring, r->x + r->b + ring, r->y + r->h + ring, b, h);
    std::vector<std::uint8_t> teilBild(static_cast<std::size_t>(a->b) * a->h * 3), teilLabels(static_cast<std::size_t>(a->b) * a->h);
    for (int y = 0; y < a->h; ++y) {
        const std::size_t von = static_cast<std::size_t>(a->y + y) * b + a->x, nach = static_cast<std::size_t>(y) * a->b;
        std::copy_n(rgb.begin() + static_cast<std::ptrdiff_t>(3 * von), 3 * a->b, teilBild.begin() + static_cast<std::ptrdiff_t>(3 * nach));
        std::copy_n(labels.begin() + static_cast<std::ptrdiff_t>(von), a->b, teilLabels.begin() + static_cast<std::ptrdiff_t>(nach));
    }
    const auto teil = VwGrabCut::maske(teilBild, a->b, a->h, teilLabels, grabCutIterationen, grabCutSaat);
    std::vector<std::uint8_t> maske(labels.size(), 0);
    for (int y = 0; y < a->h; ++y)
        std::copy_n(teil.begin() + static_cast<std::ptrdiff_t>(y) * a->b, a->b,
                    maske.begin() + static_cast<std::ptrdiff_t>(a->y + y) * b + a->x);
    return maske;
}

}  // namespace

Umgebung Umgebung::standard() { return {&VwPlatte::gemeinsam(), GesichtsErkennung::standardQuelle(), true}; }

std::vector<std::uint8_t> schnellMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                       const std::optional<VwPlatte::Stand>& platte) {
    const std::size_t n = b > 0 && h > 0 ? flaeche(b, h) : 0;
    std::vector<std::uint8_t> m(n, 0);
    if (!passend(rgb, b, h) || !passt(platte, b, h)) return m;
    std::size_t sicher = 0, anders = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(platte->konfidenz[i] > VwPlatte::sicher)) continue;
        const float t = std::clamp((abweichung(rgb, *platte, i) - schwelleUnten) / (schwelleOben - schwelleUnten), 0.0f, 1.0f);
        m[i] = static_cast<std::uint8_t>(std::floor(t * 255.0f + 0.5f));
        ++sicher;
        if (m[i] >= 128) ++anders;
    }
    if (sicher > 0 && static_cast<double>(anders) > fremdAnteil * static_cast<double>(sicher)) {
        std::fill(m.begin(), m.end(), 0);
        return m;
    }
    // Opening: single noisy pixels and thin seams vanish, the body stays.
    return grauMorph(grauMorph(m, b, h, false), b, h, true);
}

bool istPerson(const std::vector<std::uint8_t>& maske, int b, int h) {
    const auto zahl = std::count_if(maske.begin(), maske.end(), [](std::uint8_t v) { return v >= 128; });
    return !(static_cast<float>(b) * static_cast<float>(h) * personAnteil > static_cast<float>(zahl));
}

std::optional<VwGrabCut::Rechteck> koerper(const Gesichtsrechteck& g, int b, int h) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.b) || !std::isfinite(g.h) || g.b <= 0.0f ||
        g.h <= 0.0f)
        return std::nullopt;
    // Shoulders and arms about four face widths wide; the hair above the box;
    // the body down to the picture's lower edge or eight face heights.
    const double fx = g.x, fy = g.y, fb = g.b, fh = g.h;
    return geklemmt(fx - 1.5 * fb, fy - 0.35 * fh, fx + 2.5 * fb, fy + 8.0 * fh, b, h);
}

std::optional<VwGrabCut::Rechteck> menschSuchen(const std::vector<std::uint8_t>& rgb, int b, int h) {
    static std::mutex sperre;
    static const cv::HOGDescriptor hog = [] {
        cv::HOGDescriptor d;
        d.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        return d;
    }();
    if (!passend(rgb, b, h) || b < hog.winSize.width || h < hog.winSize.height) return std::nullopt;
    const cv::Mat bild(h, b, CV_8UC3, const_cast<std::uint8_t*>(rgb.data()));
    cv::Mat bgr;
    cv::cvtColor(bild, bgr, cv::COLOR_RGB2BGR);
    std::vector<cv::Rect> funde;
    {
        std::lock_guard<std::mutex> g(sperre);
        hog.detectMultiScale(bgr, funde);
    }
    const cv::Rect* groesster = nullptr;
    for (const cv::Rect& r : funde)
        if (!groesster || r.area() > groesster->area()) groesster = &r;
    if (!groesster) return std::nullopt;
    return geklemmt(groesster->x, groesster->y, double(groesster->x) + groesster->width,
                    double(groesster->y) + groesster->height, b, h);
}

std::vector<std::uint8_t> saatLabels(const std::vector<std::uint8_t>& rgb, int b, int h,
                                     const std::vector<std::uint8_t>& schnell, const std::optional<VwGrabCut::Rechteck>& box,
                                     const std::optional<Gesichtsrechteck>& gesicht,
                                     const std::optional<VwPlatte::Stand>& platte) {
    using namespace VwGrabCut;
    const std::size_t n = b > 0 && h > 0 ? flaeche(b, h) : 0;
    std::vector<std::uint8_t> labels(n, hintergrund);
    if (!passend(rgb, b, h) || schnell.size() != n) return labels;

    std::vector<std::uint8_t> person(n);
    for (std::size_t i = 0; i < n; ++i) person[i] = schnell[i] >= 128 ? 1 : 0;
    const auto rahmen = VwCV::rahmen(person, b, h);

    // The region GrabCut may decide: the body box and the fast mask's box,
    // with a margin for arms and hair beyond them.
    double x0 = b, y0 = h, x1 = 0, y1 = 0;
    auto nehmen = [&](int x, int y, int rb, int rh) {
        x0 = std::min(x0, double(x));
        y0 = std::min(y0, double(y));
        x1 = std::max(x1, double(x + rb));
        y1 = std::max(y1, double(y + rh));
    };
    if (box) nehmen(box->x, box->y, box->b, box->h);
    if (rahmen) nehmen(rahmen->x, rahmen->y, rahmen->b, rahmen->h);
    const double rand = std::max(4, b / 24);
    const auto region = geklemmt(x0 - rand, y0 - rand, x1 + rand, y1 + rand, b, h);
    if (!region) return labels;
    fuellen(labels, b, *region, eherHintergrund);

    // Inside the region nothing is fixed: colours decide. A plate that sees
    // the person knows the background around them, so in the body box what
    // matches it starts as background; a plate that sees nobody may hold the
    // person themself and is not asked.
    const bool platteKennt = passt(platte, b, h) && istPerson(schnell, b, h);
    for (int y = region->y; y < region->y + region->h; ++y)
        for (int x = region->x; x < region->x + region->b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            if (person[i]) {
                labels[i] = eherVordergrund;
            } else if (drin(box, x, y)) {
                const bool leer = platteKennt && platte->konfidenz[i] > VwPlatte::sicher &&
                                  abweichung(rgb, *platte, i) < schwelleUnten;
                labels[i] = leer ? eherHintergrund : eherVordergrund;
            }
        }

    // The middle of the face is surely person.
    if (gesicht)
        if (auto kern = geklemmt(double(gesicht->x) + 0.3 * gesicht->b, double(gesicht->y) + 0.25 * gesicht->h,
                                 double(gesicht->x) + 0.7 * gesicht->b, double(gesicht->y) + 0.75 * gesicht->h, b, h))
            fuellen(labels, b, *kern, vordergrund);
    return labels;
}

std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                                     const Umgebung& umgebung) {
    if (!passend(rgb, b, h)) return std::nullopt;
    try {
        return schnellMaske(rgb, b, h, umgebung.platte ? umgebung.platte->stand() : std::nullopt);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> personMaske(const std::vector<std::uint8_t>& rgb, int b, int h) {
    return personMaske(rgb, b, h, Umgebung::standard());
}

Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand, const Umgebung& umgebung) {
    if (!passend(rgb, b, h)) return Ergebnis::fehler();
    const Ergebnis keiner = mitNiemand ? Ergebnis::niemand() : Ergebnis::fehler();
    try {
        const auto platte = umgebung.platte ? umgebung.platte->stand() : std::nullopt;
        const std::vector<std::uint8_t> schnell = schnellMaske(rgb, b, h, platte);
        const Gesicht gesicht = umgebung.gesichter ? gesichtSuchen(rgb, b, h, *umgebung.gesichter) : Gesicht{};
        std::optional<VwGrabCut::Rechteck> box = gesicht.rechteck ? koerper(*gesicht.rechteck, b, h) : std::nullopt;
        // The people detector only where the plate cannot tell who is there:
        // over a trusted plate its false finds would turn a wall into a person.
        if (!gesicht.rechteck && umgebung.menschenSuchen && !platteSicher(platte, b, h)) box = menschSuchen(rgb, b, h);
        if (!box && !istPerson(schnell, b, h)) return keiner;

        const auto labels = saatLabels(rgb, b, h, schnell, box, gesicht.rechteck, platte);
        std::vector<std::uint8_t> maske = ausschnittSchneiden(rgb, b, h, labels);
        if (!istPerson(maske, b, h)) return keiner;
        return Ergebnis::person({std::move(maske), gesicht.rechteck, gesicht.merkmale});
    } catch (const std::exception&) {
        return Ergebnis::fehler();
    }
}

Ergebnis portrait(const std::vector<std::uint8_t>& rgb, int b, int h, bool mitNiemand) {
    return portrait(rgb, b, h, mitNiemand, Umgebung::standard());
}

}  // namespace VwVision
