/*
 * Carries a face effect through one frame: it makes a reduced working copy, gives the tracker a
 * CPU picture of it, cuts a crop around the points that come back, lets the derived effect fill
 * that crop and composites it over the input. Wherever a step has no result, the frame passes
 * unchanged. The helpers pack face data, blur weights and triangle meshes into flat float lists
 * for the kernels. A read-back reaches the effect through rueck_, which is shared with the GPU
 * completion callback and guarded by its lock.
 */
#include "GesichtsSchleife.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "Delaunay.h"
#include "Gpuprotokoll.h"
#include "Zeit.h"

// ---- GDaten ----

GDaten GDaten::aus(const GesichtsPunkte::Ausschnitt& b, const std::vector<Punkt>& punkte) {
    GDaten d;
    // The crop comes as two corners but is stored as corner and size.
    d.box = {static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1 - b.x0),
             static_cast<float>(b.y1 - b.y0)};
    // The geometry needs the full set of points; with fewer, geo1 and geo2 keep their initial
    // values.
    if (punkte.size() >= static_cast<size_t>(GesichtsPunkte::anzahl)) {
        const GesichtsGeometrie g(punkte);
        d.geo1 = {g.mitte.x, g.mitte.y, g.achse.x, g.achse.y};
        d.geo2 = {g.unten.x, g.unten.y, g.breite, g.augenAbstand};
    }
    d.p.assign(8, Vier{});
    d.punkte = punkte;
    return d;
}

// The layout is fixed whatever the object holds: 3 x 4 floats of box and geometry, 8 x 4
// parameters, then the points from index 44 as x, y pairs. Missing entries are filled with
// defaults and surplus ones dropped, so the offsets never shift.
std::vector<float> GDaten::gepackt() const {
    std::vector<float> f;
    f.reserve(100);
    for (const Vier& v : {box, geo1, geo2}) f.insert(f.end(), v.begin(), v.end());
    for (size_t i = 0; i < 8; ++i) {
        const Vier v = i < p.size() ? p[i] : Vier{};
        f.insert(f.end(), v.begin(), v.end());
    }
    for (size_t i = 0; i < static_cast<size_t>(GesichtsPunkte::anzahl); ++i) {
        const Punkt q = i < punkte.size() ? punkte[i] : Punkt{};
        f.push_back(q.x);
        f.push_back(q.y);
    }
    return f;
}

// The buffer comes back empty when the GPU refuses it; callers have to test it.
Puffer GDaten::puffer() const {
    const std::vector<float> f = gepackt();
    Puffer p = Puffer::erzeugen(f.size() * sizeof(float));
    if (p) p.schreiben(f.data(), f.size() * sizeof(float));
    return p;
}

// ---- Free helpers ----

std::vector<float> gaussGewichte(double sigma, bool uint8) {
    // rint: halves to even in the default rounding mode.
    int n = static_cast<int>(std::nearbyint((uint8 ? 3.0 : 4.0) * sigma * 2.0 + 1.0)) | 1;
    n = std::max(n, 1);
    // The odd width leaves e weights on each side of the centre. Sigma 1.5 with uint8 gives 3 *
    // 1.5 * 2 + 1 = 10, made odd as 11, so e is 5; without uint8 it is 13 and 6.
    const int e = n / 2;
    std::vector<double> w(static_cast<size_t>(n));
    double summe = 0.0;
    for (int f = -e; f <= e; ++f) {
        w[static_cast<size_t>(f + e)] = std::exp(-static_cast<double>(f) * f / (2.0 * sigma * sigma));
        summe += w[static_cast<size_t>(f + e)];
    }
    // The radius leads the list and the weights follow, divided by their sum so that the blur
    // keeps the overall brightness.
    std::vector<float> aus{static_cast<float>(e)};
    for (double v : w) aus.push_back(static_cast<float>(v / summe));
    return aus;
}

// The list starts with four floats, of which the first is the triangle count, followed by 12
// floats per triangle: three target corners from zu, then the two affine rows computed from zu and
// von.
std::vector<float> netzDreiecke(const std::vector<Punkt>& von, const std::vector<Punkt>& zu,
                                const std::vector<Dreieck>& dreiecke) {
    std::vector<float> f{0.0f, 0.0f, 0.0f, 0.0f};
    const auto gueltig = [](int32_t i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; };
    int anzahl = 0;
    for (const Dreieck& d : dreiecke) {
        bool ok = true;
        // An index must exist in both point lists; one bad index drops the whole triangle.
        for (int32_t i : d) ok = ok && gueltig(i, von.size()) && gueltig(i, zu.size());
        if (!ok) continue;
        const std::array<Punkt, 3> T{zu[static_cast<size_t>(d[0])], zu[static_cast<size_t>(d[1])],
                                     zu[static_cast<size_t>(d[2])]};
        const std::array<Punkt, 3> S{von[static_cast<size_t>(d[0])], von[static_cast<size_t>(d[1])],
                                     von[static_cast<size_t>(d[2])]};
        const double kreuz = (static_cast<double>(T[1].x) - T[0].x) * (static_cast<double>(T[2].y) - T[0].y) -
                             (static_cast<double>(T[1].y) - T[0].y) * (static_cast<double>(T[2].x) - T[0].x);
        // kreuz is twice the target's signed area, so slivers are left out: (0, 0), (10, 0), (5,
        // 0.005) gives 0.05 and is skipped. The negated comparison also drops NaN, which a plain
        // "less than" would let through.
        if (!(std::abs(kreuz) >= 0.1)) continue;
        auto [a, b] = Delaunay::affin(T, S);
        const bool endlich = std::all_of(a.begin(), a.end(), [](float v) { return std::isfinite(v); }) &&
                             std::all_of(b.begin(), b.end(), [](float v) { return std::isfinite(v); });
        // The area test looks only at the target corners, so source points can still yield
        // coefficients that are not finite; the identity replaces them.
        if (std::abs(kreuz) <= 1e-12 || !endlich) {
            a = {1.0f, 0.0f, 0.0f};
            b = {0.0f, 1.0f, 0.0f};
        }
        for (const Punkt& t : T) {
            // Only the stored corners are rounded to whole pixels; the affine rows come from the
            // exact positions.
            f.push_back(std::nearbyint(t.x));
            f.push_back(std::nearbyint(t.y));
        }
        f.insert(f.end(), a.begin(), a.end());
        f.insert(f.end(), b.begin(), b.end());
        ++anzahl;
    }
    // The count is known only after the skips; with no usable triangle the list is just four
    // zeros.
    f[0] = static_cast<float>(anzahl);
    return f;
}

// ---- GesichtsSchleife ----

GesichtsSchleife::GesichtsSchleife() : uhr(Zeit::jetzt), rueck_(std::make_shared<Rueckgabe>()) {
    // The tracker asks this object's uhr at each call, so a clock replaced later serves both. The
    // captured pointer ties the tracker's clock to this object's address.
    verfolger.uhr = [this] { return uhr(); };
}

GesichtsSchleife::GesichtsSchleife(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& arbeiter)
    : uhr(Zeit::jetzt), verfolger(std::move(quelle), arbeiter), rueck_(std::make_shared<Rueckgabe>()) {
    verfolger.uhr = [this] { return uhr(); };
}

GesichtsSchleife::~GesichtsSchleife() = default;

void GesichtsSchleife::aktivieren() {
    verfolger.zuruecksetzen();
    zustandZuruecksetzen();
}

std::optional<GesichtsPunkte::Ausschnitt> GesichtsSchleife::ausschnitt(const std::vector<Punkt>& punkte) const {
    // The crop is bounded by the working size, so arbeit has to be set for the current frame
    // first.
    return GesichtsPunkte::ausschnitt(punkte, arbeit.first, arbeit.second, rand(), minimum());
}

std::optional<double> GesichtsSchleife::schleifenzeit(double jetzt) const {
    const auto seit = verfolger.seit();
    if (!seit) return std::nullopt;
    const double d = jetzt - *seit;
    // Folds the time into one cycle, also for negative values: with a cycle of 4, 9.5 becomes 1.5
    // and -1 becomes 3. The cycle must not be zero.
    return d - std::floor(d / zyklus()) * zyklus();
}

void GesichtsSchleife::einmalMelden(const std::string& text) {
    if (std::find(gemeldet_.begin(), gemeldet_.end(), text) != gemeldet_.end()) return;
    gemeldet_.push_back(text);
    Gpuprotokoll::schreibe(name() + ": " + text);
}

Textur* GesichtsSchleife::vorhanden(const std::string& name) {
    const auto it = texturen_.find(name);
    // A failed creation leaves an empty entry in the map, which counts as absent here.
    return it == texturen_.end() || !it->second ? nullptr : &it->second;
}

Textur* GesichtsSchleife::textur(const std::string& name, std::optional<Texturformat> format, std::optional<int> breite,
                                 std::optional<int> hoehe) {
    const Texturformat f = format.value_or((name == "bild" || name == "R") ? Texturformat::rgba32f
                                                                           : Texturformat::rgba16f);
    const int b = breite.value_or(arbeit.first);
    const int h = hoehe.value_or(arbeit.second);
    Textur& t = texturen_[name];
    // A match returns the texture with its contents kept. Otherwise the same entry is replaced, so
    // pointers handed out earlier for this name then see the new texture.
    if (t && t.breite() == b && t.hoehe() == h && t.format() == f) return &t;
    t = Textur::erzeugen({f, b, h});
    if (!t) {
        einmalMelden("texture \"" + name + "\" cannot be made; the picture passes unchanged");
        return nullptr;
    }
    return &t;
}

Puffer GesichtsSchleife::zaehler(int n) { return Puffer::erzeugen(static_cast<size_t>(std::max(n, 1)) * 4u); }

void GesichtsSchleife::weich(EffektSchritt& s, const Textur& von, Textur& hilf, Textur& nach, Vier bereich,
                             double sigma, bool uint8, std::optional<std::array<int, 4>> teil) {
    const std::vector<float> g = gaussGewichte(sigma, uint8);
    const int b = static_cast<int>(bereich[2]), h = static_cast<int>(bereich[3]);
    const std::array<int, 4> v = teil.value_or(std::array<int, 4>{0, 0, b, h});
    // An empty part needs no work, and nach stays as it was.
    if (v[2] <= 0 || v[3] <= 0) return;
    // The kernels read (radius, part x, part y, 0, weights...). The horizontal
    // half also makes the rows the vertical half reads above and below the part.
    const int r = static_cast<int>(g[0]);
    // A part at y 10 with height 20 and radius 5 in an area 28 high needs rows 5 to 27, so the
    // first pass makes 23 rows and the second only 18 or more of the part's own.
    const int y0 = std::max(v[1] - r, 0), y1 = std::min(v[1] + v[3] + r, h);
    const auto liste = [&](int x, int y) {
        std::vector<float> f{g[0], static_cast<float>(x), static_cast<float>(y), 0.0f};
        f.insert(f.end(), g.begin() + 1, g.end());
        Puffer p = Puffer::erzeugen(f.size() * sizeof(float));
        if (p) p.schreiben(f.data(), f.size() * sizeof(float));
        return p;
    };
    // Both lists share the left edge but differ in the top one, because the horizontal pass begins
    // up to r rows higher.
    Puffer waagrecht = liste(v[0], y0), senkrecht = liste(v[0], v[1]);
    if (!waagrecht || !senkrecht) return;
    s.rechnen(k("blurH"), {&von, &hilf}, {&waagrecht}, v[2], y1 - y0, bereich);
    s.rechnen(k("blurV"), {&hilf, &nach}, {&senkrecht}, v[2], v[3], bereich);
}

void GesichtsSchleife::netz(EffektSchritt& s, const Textur& quelle, Vier bereich, Textur& nach, const Puffer& daten,
                            Vier box, const std::vector<Punkt>& von, const std::vector<Punkt>& zu,
                            const std::vector<Dreieck>& dreiecke) {
    const std::vector<float> f = netzDreiecke(von, zu, dreiecke);
    Puffer liste = Puffer::erzeugen(f.size() * sizeof(float));
    if (!liste) return;
    liste.schreiben(f.data(), f.size() * sizeof(float));
    s.rechnen(k("netz"), {&quelle, &nach}, {&daten, &liste}, static_cast<int>(box[2]), static_cast<int>(box[3]),
              bereich);
}

// Gives the tracker its CPU picture, straight from the input buffer when the step has one, else
// from the latest finished read-back. The result is null until the first read-back has arrived.
std::shared_ptr<const ArbeitsBild> GesichtsSchleife::arbeitsbild(EffektSchritt& s, Textur& klein) {
    const int w = klein.breite(), h = klein.hoehe();
    if (s.eingangsPuffer) {
        // This frame's picture, resampled on this thread.
        const BGRABild& e = *s.eingangsPuffer;
        const PixelPuffer pp{PixelPuffer::Format::bgra8, e.breite, e.hoehe, e.breite * 4, e.daten.data()};
        auto a = ArbeitsBild::aus(pp, w, h);
        if (!a) return nullptr;
        return std::make_shared<const ArbeitsBild>(std::move(*a));
    }

    // A read-back of "klein", taken over one frame late; two buffers in turn
    // so a read never waits for the frame being drawn.
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4u;
    if (stapel_.size() < 2 || stapel_[0]->groesse() != n) {
        stapel_.clear();
        for (int i = 0; i < 2; ++i) {
            // Shared ownership lets a pending callback keep its buffer alive after stapel_ is
            // cleared for a new size.
            auto p = std::make_shared<Puffer>(Puffer::erzeugen(n));
            if (!*p) {
                stapel_.clear();
                einmalMelden("read-back buffers cannot be made");
                break;
            }
            stapel_.push_back(std::move(p));
        }
    }
    if (stapel_.size() == 2) {
        std::shared_ptr<Puffer> puffer = stapel_[static_cast<size_t>(stapelIndex_)];
        stapelIndex_ = 1 - stapelIndex_;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, puffer->id());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // With a pack buffer bound the null pointer means offset 0 in that buffer, so the call
        // need not wait for the pixels. The binding is undone right after, since later reads into
        // CPU memory would otherwise have their pointers taken as offsets.
        glGetTextureImage(klein.id(), 0, GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(n), nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // The callback may run after this object is gone; the weak pointer then fails to lock and
        // the picture is dropped.
        std::weak_ptr<Rueckgabe> schwach = rueck_;
        s.cb.beiAbschluss([schwach, puffer, w, h, n] {
            const auto r = schwach.lock();
            if (!r) return;
            std::vector<uint8_t> bgra(n);
            if (!puffer->lesen(bgra.data(), n)) return;
            for (size_t i = 3; i < n; i += 4) bgra[i] = 255;
            auto bild = std::make_shared<const ArbeitsBild>(w, h, std::move(bgra));
            // The picture is built before the lock is taken, so the lock covers only the exchange
            // of a pointer.
            r->sperre.mit([&] { r->bild = std::move(bild); });
        });
    }
    // The buffer size alone does not tell shapes apart: 512 x 288 and 288 x 512 both take 589824
    // bytes. A picture of the former shape is therefore refused here.
    return rueck_->sperre.mit([&]() -> std::shared_ptr<const ArbeitsBild> {
        if (rueck_->bild && rueck_->bild->breite == w && rueck_->bild->hoehe == h) return rueck_->bild;
        return nullptr;
    });
}

void GesichtsSchleife::rendernSchleife(EffektSchritt& s) {
    // 1. A frame that does not follow the last one restarts the face.
    const uint32_t erwartet = letztesBild_ ? static_cast<uint32_t>(*letztesBild_) + 1u : 0u;
    // A repeated or skipped number also counts as a break. The unsigned successor wraps at the end
    // of the range instead of overflowing.
    if (!letztesBild_ || static_cast<uint32_t>(s.u.bild) != erwartet) {
        verfolger.zuruecksetzen();
        zustandZuruecksetzen();
    }
    // Stored before the early returns, so a frame that passes unchanged does not cause a restart
    // in the next one.
    letztesBild_ = s.u.bild;

    // 2. Working size; too small a frame passes unchanged.
    const auto [w, h] = GesichtsPunkte::arbeitsgroesse(s.ziel.breite(), s.ziel.hoehe(), 512);
    if (std::min(w, h) <= 63) {
        s.durchreichen();
        return;
    }
    arbeit = {w, h};

    // 3. The working copy.
    Textur* kl = textur("klein", Texturformat::bgra8, w, h);
    if (!kl) {
        s.durchreichen();
        return;
    }
    // Must come before arbeitsbild, which may read this texture back.
    s.rechnen(k("verkleinern"), {&s.eingang, kl}, {}, w, h);

    // 4-6. Points of this frame.
    const double jetzt = uhr();
    const std::shared_ptr<const ArbeitsBild> bild = arbeitsbild(s, *kl);
    std::optional<std::vector<Punkt>> punkte;
    if (bild) punkte = verfolger.aktualisieren(bild);
    // Called without points too, so the effect also learns of frames in which no face was found.
    beobachten(s, punkte, jetzt);

    // 7. No face, no crop or no time: unchanged.
    const auto seit = verfolger.seit();
    // The start time is read only after the tracker's update, so it reflects this frame's result.
    const auto box = punkte ? ausschnitt(*punkte) : std::nullopt;
    if (!punkte || !box || !seit) {
        s.durchreichen();
        return;
    }

    // 8-9. The effect's crop, composited back.
    const double d = jetzt - *seit;
    const double t = d - std::floor(d / zyklus()) * zyklus();
    std::vector<Punkt> lokal;
    lokal.reserve(punkte->size());
    const Punkt o{static_cast<float>(box->x0), static_cast<float>(box->y0)};
    // Points move into crop coordinates: (130, 90) with the crop's corner at (100, 60) becomes
    // (30, 30).
    for (const Punkt& p : *punkte) lokal.push_back(p - o);
    if (!abschnitt(s, lokal, *box, t)) {
        s.durchreichen();
        return;
    }
    // The effect hands over its result by name: abschnitt has to leave textures called "bild" and
    // "alpha", which are looked up here and not created.
    Textur* b = vorhanden("bild");
    Textur* a = vorhanden("alpha");
    if (!b || !a) {
        s.durchreichen();
        return;
    }
    // Here the box goes out as two corners in working pixels, unlike the corner and size in
    // GDaten.
    s.zeichnen(k("einsetzen"), nullptr, std::vector<const Textur*>{&s.eingang, b, a},
               Vier{static_cast<float>(box->x0), static_cast<float>(box->y0), static_cast<float>(box->x1),
                    static_cast<float>(box->y1)});
}
