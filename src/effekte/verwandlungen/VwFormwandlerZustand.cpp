/*
 * Holds the computations of the shape-shifter that need no GPU object. `analysieren` turns a live
 * frame into the second pose and has `zuordnen` match its points to the first; `statisch` gives a
 * resting list in the same record format. During the loop `schleifenG` maps time to the morph
 * time, from which `gewichte` derives the blends. The caption functions go from layout to text to
 * picture. The member functions are static and touch no state object, which lets the analysis run
 * away from the render thread.
 */
#include "VwFormwandlerZustand.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "VwHinweis.h"
#include "VwZufall.h"

namespace {

constexpr int kProben = 6000;
constexpr int kScheiben = 60;
constexpr std::uint64_t kSaat = 31;
// Single-precision pi rounded down, as the draws of the matching use it.
constexpr float kPi = 3.1415925f;

struct Stelle {
    float x = 0.0f;
    float y = 0.0f;
};

// The row order of the result fixes which pixel a drawn index means, and so the matching. A mask
// too short for b x h counts as empty.
std::vector<Stelle> personPixel(const std::vector<std::uint8_t>& maske, int b, int h) {
    std::vector<Stelle> l;
    if (b < 1 || h < 1 || maske.size() < static_cast<std::size_t>(b) * static_cast<std::size_t>(h)) return l;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            if (maske[static_cast<std::size_t>(y) * b + x] != 0) l.push_back({static_cast<float>(x), static_cast<float>(y)});
    return l;
}

// 6000 person pixels of a mask, drawn without repetition when there are
// enough, each with sub-pixel jitter (x first).
std::vector<Stelle> probe(const std::vector<Stelle>& pixel, VwZufall& z) {
    // `pixel` must not be empty, or there would be no index to draw; `zuordnen` checks that first.
    // Both branches yield 6000 indices, so the two poses can be paired one to one.
    const auto c = static_cast<std::int64_t>(pixel.size());
    std::vector<std::int64_t> wahl;
    if (c >= kProben) {
        wahl = z.auswahl(c, kProben);
    } else {
        // With too few pixels some are drawn repeatedly; the jitter then spreads the copies.
        wahl.reserve(kProben);
        for (int i = 0; i < kProben; ++i) wahl.push_back(z.ganz(c));
    }
    std::vector<Stelle> l;
    l.reserve(wahl.size());
    for (const std::int64_t i : wahl) {
        Stelle p = pixel[static_cast<std::size_t>(i)];
        p.x += z.gleich(-0.5f, 0.5f);
        p.y += z.gleich(-0.5f, 0.5f);
        l.push_back(p);
    }
    return l;
}

// Smoothstep with flat ends: 0.25 gives 0.15625, 0.5 gives 0.5, and values outside 0 to 1 stay at
// the ends.
float glaettenF(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return static_cast<float>(x * x * (3.0 - 2.0 * x));
}

}  // namespace

VwFormwandlerZustand::Zuordnung VwFormwandlerZustand::statisch(const std::vector<std::uint8_t>& maske, int b, int h) {
    const std::vector<Stelle> pixel = personPixel(maske, b, h);
    Zuordnung z;
    if (pixel.empty()) return z;
    // The division rounds down, so the list can exceed 6000 points: 11999 pixels give k = 1 and
    // 11999 points, 20000 give k = 3 and 6667.
    const std::size_t k = pixel.size() >= kProben ? pixel.size() / kProben : 1;
    for (std::size_t i = 0; i < pixel.size(); i += k) {
        // Start and target coincide, and zero delay and amplitude keep the point still.
        z.p0.push_back({pixel[i].x, pixel[i].y, pixel[i].x, pixel[i].y});
        z.p1.push_back({0.0f, 0.0f, 0.0f, 0.0f});
    }
    return z;
}

VwFormwandlerZustand::Zuordnung VwFormwandlerZustand::zuordnen(const std::vector<std::uint8_t>& erst,
                                                               const std::vector<std::uint8_t>& zweit, int b, int h,
                                                               const VwCV::Kasten& rahmen) {
    Zuordnung erg;
    const std::vector<Stelle> pixelA = personPixel(erst, b, h);
    const std::vector<Stelle> pixelB = personPixel(zweit, b, h);
    if (pixelA.empty() || pixelB.empty()) return erg;
    VwZufall z = VwZufall::ausSaat(kSaat);
    std::vector<Stelle> A = probe(pixelA, z);
    const std::vector<Stelle> B = probe(pixelB, z);
    // The slices move A itself, so the starting places are kept aside for the records.
    const std::vector<Stelle> A0 = A;

    const std::size_t n = A.size();
    std::vector<float> pa(n), pb(n);
    std::vector<std::size_t> ordA(n), ordB(n);
    for (int scheibe = 0; scheibe < kScheiben; ++scheibe) {
        // Half a turn covers all directions, since an angle and its opposite describe the same
        // line.
        const float theta = z.gleich(0.0f, kPi);
        const float c = std::cos(theta), s = std::sin(theta);
        for (std::size_t i = 0; i < n; ++i) {
            pa[i] = A[i].x * c + A[i].y * s;
            pb[i] = B[i].x * c + B[i].y * s;
        }
        std::iota(ordA.begin(), ordA.end(), std::size_t{0});
        std::iota(ordB.begin(), ordB.end(), std::size_t{0});
        // Ties keep the drawing order, so the matching is the same everywhere.
        std::stable_sort(ordA.begin(), ordA.end(), [&](std::size_t i, std::size_t j) { return pa[i] < pa[j]; });
        std::stable_sort(ordB.begin(), ordB.end(), [&](std::size_t i, std::size_t j) { return pb[i] < pb[j]; });
        // On a line the cheapest matching pairs the points by rank. If the i-th of A projects to
        // 10 and the i-th of B to 14, the point of A moves 4 along the direction; after the slice
        // both sets have the same projections.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t a = ordA[i], o = ordB[i];
            const float weg = pb[o] - pa[a];
            A[a].x += weg * c;
            A[a].y += weg * s;
        }
    }

    erg.p0.resize(n);
    erg.p1.resize(n);
    const float hoehe = static_cast<float>(std::max(rahmen.h, 1));
    for (std::size_t i = 0; i < n; ++i) {
        // The target is where the slices carried the point, close to the second pose but not
        // necessarily on one of its samples.
        erg.p0[i] = {A0[i].x, A0[i].y, A[i].x, A[i].y};
        // The height is measured in the first pose's box: the top edge gets a delay of 0 to 0.08,
        // the bottom edge 0.25 to 0.33.
        const float hoch = std::clamp((A0[i].y - static_cast<float>(rahmen.y)) / hoehe, 0.0f, 1.0f);
        erg.p1[i][0] = 0.25f * hoch + z.gleich(0.0f, 0.08f);
    }
    for (std::size_t i = 0; i < n; ++i) {
        erg.p1[i][1] = z.gleich(0.0f, 2.0f * kPi);
        erg.p1[i][2] = z.gleich(0.0f, 2.0f * kPi);
    }
    // A box 200 wide gives amplitudes of 2 to 8 pixels.
    for (std::size_t i = 0; i < n; ++i) erg.p1[i][3] = z.gleich(0.01f, 0.04f) * static_cast<float>(rahmen.b);
    erg.sag = 0.08f * static_cast<float>(rahmen.h);
    return erg;
}

// r = 0 starts the forward run: the remainder -6.5 becomes 9.5, which leaves 1.5 in the last part
// and gives 0. r = 3 gives 3, r = 6.5 to 8 gives 6.5, r = 14.5 to 16 gives 0.
double VwFormwandlerZustand::schleifenG(double r) {
    // Hold the second photo 1.5 s, back 6.5 s, hold the frozen photo 1.5 s, forward 6.5 s.
    double u = std::fmod(r - 6.5, 16.0);
    if (u < 0.0) u += 16.0;
    if (u < 1.5) return 6.5;
    const double u1 = u - 1.5;
    if (u1 < 6.5) return 6.5 - u1;
    const double u2 = u1 - 6.5;
    if (u2 < 1.5) return 0.0;
    return u2 - 1.5;
}

std::array<float, 4> VwFormwandlerZustand::gewichte(double g) {
    // At g = 3.25 the weights are 0.5, 1, 0 and 1: halfway between the poses, full chrome, no
    // second photo yet, the frozen scene faded out.
    return {glaettenF((g - 1.5) / 3.5), glaettenF(g / 1.5), glaettenF((g - 5.0) / 1.5), glaettenF(g / 0.35)};
}

std::shared_ptr<const VwFormwandlerZustand::Ergebnis> VwFormwandlerZustand::analysieren(
    const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& fest,
    const VwCV::Kasten& rahmen, const VwDienste::Portrait& portrait) {
    if (!portrait) return nullptr;
    try {
        const VwVision::Ergebnis person = portrait(rgb, b, h, true);
        if (!person.istPerson()) return nullptr;
        const auto masken = VwVorbereiten::maske(person.portrait.maske, b, h);
        if (!masken) return nullptr;
        auto e = std::make_shared<Ergebnis>();
        // A scene of the person alone: no background, environment or repair.
        VwVorbereitung& v = e->vorbereitung;
        v = VwVorbereiten::ohnePerson(rgb, b, h, "");
        // These go in before `relief`, which is given nothing but `v`.
        v.maske = masken->weich;
        v.fest = masken->fest;
        v.rahmen = masken->rahmen;
        v.gesicht = person.portrait.gesicht;
        v.merkmale = person.portrait.merkmale;
        VwVorbereiten::relief(v);
        // `fest` and `rahmen` belong to the first pose, `v.fest` to the second; the delays need
        // the first pose's box, not `v.rahmen`.
        Zuordnung z = zuordnen(fest, v.fest, b, h, rahmen);
        if (z.p0.empty()) return nullptr;
        e->p0 = std::move(z.p0);
        e->p1 = std::move(z.p1);
        e->sag = z.sag;
        return e;
    } catch (const std::exception&) {
        return nullptr;  // counts as nobody: the countdown starts again
    }
}

VwFormwandlerZustand::Beschriftung VwFormwandlerZustand::beschriftungLage(int w, int bi, int hi) {
    Beschriftung l;
    const double bid = std::max(bi, 1);
    l.sc = std::max(bid / 520.0, 0.5) * 1.4;
    l.a = static_cast<double>(w) / bid;
    l.groesse = 30.0 * l.sc * l.a;
    l.linie = 0.4 * 6.0 * l.sc / 1.4 * l.a;
    l.grundlinie = (22.0 * l.sc + std::trunc(0.15 * static_cast<double>(hi))) * l.a;
    return l;
}

std::string VwFormwandlerZustand::beschriftungText(int zahl) {
    std::string text = "Neue Pose! ";
    text += std::to_string(zahl);
    return text;
}

std::optional<BGRABild> VwFormwandlerZustand::beschriftung(int w, int h, int bi, int hi, int zahl) {
    const Beschriftung l = beschriftungLage(w, bi, hi);
    const std::string text = beschriftungText(zahl);
    // The width must be measured before the line can be centred: 600 on an output of 1040 starts
    // at 220.
    const std::optional<double> breite = VwHinweis::zeilenBreite(text, l.groesse);
    if (!breite) return std::nullopt;
    return VwHinweis::zeile(w, h, text, (static_cast<double>(w) - *breite) / 2.0, l.grundlinie, l.groesse, l.linie);
}
