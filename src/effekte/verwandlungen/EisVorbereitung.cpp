/*
 * Turns a scene and its person mask into the ice effect's data: colour and timing fields, shard
 * records with two atlases, and dust particles. `planen` takes all chance from one generator in a
 * fixed order. Noise fields are only reserved with `vormerken`, so worker threads can draw and
 * blur them later without touching the generator. The surface relief gives normals, these steer
 * refraction and reflection, and seeds cut the body into labelled cells whose borders become
 * cracks. `eisCPU` then renders the ice at t = 3.6, and that picture colours the shards that
 * `packen` places in the atlas.
 */
#include "EisVorbereitung.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "VwCV.h"

namespace EisVorbereitung {

namespace {

// The upper bound is applied last, so it wins if the bounds cross.
float klemm(float v, float a, float b) { return std::min(std::max(v, a), b); }
float weg(float v) { return std::copysign(std::floor(std::abs(v) + 0.5f), v); }  // half away from zero

// Smoothstep: clamping first keeps the curve flat at 0 and 1 outside the range, where the cubic
// alone would turn back. 0.25 gives 0.0625 * 2.5 = 0.156.
float glatt(float v) {
    v = klemm(v, 0.0f, 1.0f);
    return v * v * (3.0f - 2.0f * v);
}

// Lower limit for blur sigmas that scale with the person, so a small figure still gets a blur of
// half a pixel.
float mind(float v) { return std::max(0.5f, v); }

// Reflect-101 index into 0 ..< n; a side of 1 reads 0.
int spiegel(int i, int n) {
    // Reflects once only, so i must lie in -(n - 1) .. 2n - 2; the callers step one pixel past a
    // side at most. With n = 5, -1 reads 1 and 5 reads 3.
    if (n <= 1) return 0;
    if (i < 0) return -i;
    if (i >= n) return 2 * n - 2 - i;
    return i;
}

}  // namespace

namespace {

// The noise of already drawn normal values.
VwFeld rauschenAus(const VwFeld& roh, float sigmaX, std::optional<float> sigmaY = std::nullopt) {
    // The spread is measured after the blur, because blurring shrinks it, and more so for a wide
    // sigma. Dividing by it lets the weights in `planen` mean the same at every sigma; the small
    // addend keeps a constant field from dividing by zero.
    VwFeld g = VwCV::gauss(roh, sigmaX, sigmaY, false);
    const float teiler = g.streuung() + 0.000001f;
    for (float& w : g.d) w /= teiler;
    return g;
}

// A blur started now on its own thread; the result is the same as the
// sequential call's, only earlier.
template <class F>
std::future<VwFeld> nebenher(F f) {
    // The async policy forces a thread of its own instead of a deferred call. A future from
    // std::async waits in its destructor, so a lambda that captures by reference needs its
    // captured locals declared before the future. An exception in the task reappears at `get`.
    return std::async(std::launch::async, std::move(f));
}

}  // namespace

// The sequential form: it advances z by the whole field at once and blurs on the calling thread.
// `vormerken` followed by `ziehen` splits the same work in two.
VwFeld rauschen(VwZufall& z, int b, int h, float sigmaX, std::optional<float> sigmaY) {
    return rauschenAus(z.normalFeld(b, h), sigmaX, sigmaY);
}

// Works only while a pair of normal values costs exactly two generator steps and the second value
// waits in `vorrat`. A 3 x 3 field with a value waiting: 9 becomes 8 draws, 4 pairs, 6 steps
// skipped, the fourth pair drawn and its leftover dropped. Without one: 5 pairs, 8 steps skipped,
// and the last leftover stays for the next caller.
Ziehung vormerken(VwZufall& z, int b, int h) {
    // The generator is a counter (SplitMix64 adds its step once per draw):
    // the field's draws are skipped by moving the state past them; only the
    // last pair is drawn here, for the value it leaves over.
    constexpr std::uint64_t schritt = 0x9E3779B97F4A7C15ull;
    // The copy must be taken before z moves, including a waiting value, since `ziehen` starts from
    // it.
    Ziehung r{z, b, h};
    std::uint64_t rest = std::uint64_t(std::max(0, b)) * std::uint64_t(std::max(0, h));
    if (rest == 0) return r;
    // A waiting value serves as the field's first entry and costs no generator step.
    if (z.vorrat) {
        z.vorrat.reset();
        --rest;
    }
    const std::uint64_t paare = (rest + 1) / 2;
    if (paare == 0) return r;
    // Unsigned wrap-around is intended here: it matches adding the step one draw at a time.
    z.s += (2 * paare - 2) * schritt;
    z.normal();
    // An even count uses both values of the last pair, so none may remain; an odd count leaves the
    // second one waiting.
    if (rest % 2 == 0) z.vorrat.reset();
    return r;
}

// Draws from a copy, so the reservation stays unchanged and repeated calls give the same field.
VwFeld Ziehung::ziehen() const {
    VwZufall z = start;
    return z.normalFeld(b, h);
}

// Coverage is the product of a crosswise and a lengthwise ramp, each one pixel wide. Endpoints may
// lie outside the field: the loop bounds are clipped, and a stroke wholly outside leaves the loops
// empty.
void linie(VwFeld& bild, int x0, int y0, int x1, int y1, float breite, float wert) {
    // Pixel centres are at (x + 0.5, y + 0.5); the stroke runs from centre to
    // centre with butt ends; coverage is the area estimate of a one-pixel box.
    const float ax = x0 + 0.5f, ay = y0 + 0.5f, bx = x1 + 0.5f, by = y1 + 0.5f;
    const float dx = bx - ax, dy = by - ay;
    const float laenge = std::sqrt(dx * dx + dy * dy);
    const float halb = 0.5f * breite;
    // Equal endpoints have no direction, so the x axis stands in and the division by zero is
    // avoided. Such a stroke of width 1 covers its one pixel by half, since the lengthwise ramp
    // reaches 0.5.
    const float ux = laenge > 0 ? dx / laenge : 1.0f, uy = laenge > 0 ? dy / laenge : 0.0f;
    const int xa = std::max(0, int(std::floor(std::min(ax, bx) - halb - 1)));
    const int xe = std::min(bild.b - 1, int(std::ceil(std::max(ax, bx) + halb + 1)));
    const int ya = std::max(0, int(std::floor(std::min(ay, by) - halb - 1)));
    const int ye = std::min(bild.h - 1, int(std::ceil(std::max(ay, by) + halb + 1)));
    for (int y = ya; y <= ye; ++y)
        for (int x = xa; x <= xe; ++x) {
            const float px = x + 0.5f - ax, py = y + 0.5f - ay;
            const float entlang = px * ux + py * uy;
            const float quer = std::abs(-px * uy + py * ux);
            // With width 2, a pixel centre 1 px off the axis gets 1 + 0.5 - 1 = 0.5, and one 2 px
            // off gets nothing.
            const float q = klemm(halb + 0.5f - quer, 0.0f, 1.0f);
            const float l = klemm(std::min(entlang, laenge - entlang) + 0.5f, 0.0f, 1.0f);
            const float a = q * l;
            if (a <= 0) continue;
            float& d = bild.at(x, y);
            // Blending over the old value instead of adding keeps crossings in range: where two
            // strokes fully cover a pixel, the later value stands.
            d = wert * a + d * (1.0f - a);
        }
}

// Fills rows from left to right in the given order, so `orte[k]` belongs to box k. Each box takes
// w + 4 columns: one empty, the w + 2 of the patch, one empty.
Packung packen(const std::vector<std::array<int, 2>>& boxGroessen) {
    Packung p;
    int X = 0, Y = 0, R = 0;
    for (const auto& g : boxGroessen) {
        const int w = g[0], hb = g[1];
        // Same as asking whether X + w + 4 exceeds the atlas width. Boxes 500, 500 and 300 wide:
        // the first two end at 504 and 1008, the third would reach 1312 and opens a new row.
        if (X + w + 4 >= kEisAtlasBreite + 1) {
            // The finished row's height must be added before R is cleared for the next one.
            Y += R;
            R = 0;
            X = 0;
        }
        p.orte.push_back({X + 1, Y + 1});
        R = std::max(R, hb + 4);
        X += w + 4;
    }
    // The last row is still open here, so its height is added now; an empty list yields height 1
    // rather than an atlas without rows.
    p.hoehe = std::max(1, Y + R);
    return p;
}

// Needs four fields of equal size with four channels each, and three scene bytes per pixel. The
// steps build up in order: ice, cracks on it, frost over it, then the blend with the scene.
VwFeld eisCPU(float t, const VwFeld& t1, const VwFeld& t2, const VwFeld& t3, const VwFeld& t4,
              const std::vector<std::uint8_t>& szene) {
    VwFeld r(t1.b, t1.h, 3);
    const std::size_t n = t1.pixel();
    const float glanz[3] = {150.0f, 168.0f, 180.0f};
    for (std::size_t i = 0; i < n; ++i) {
        const float* a = &t1.d[i * 4];
        const float* bb = &t2.d[i * 4];
        const float* cc = &t3.d[i * 4];
        const float* dd = &t4.d[i * 4];
        // Negative before the frost arrives; `reif` is then 0 and the pixel shows the plain scene.
        const float seit = t - a[3];
        const float reif = klemm(seit / 0.22f, 0.0f, 1.0f);
        // Frost covers a pixel within 0.22 of its arrival, while clearing runs from 0.15 to 0.70
        // after it, so the two overlap slightly. Once cleared, `frost` equals the clarity weight
        // cc[3], the share that stays for good.
        const float klar = glatt((seit - 0.15f) / 0.55f);
        const float frost = reif * (1.0f - klar * (1.0f - cc[3]));
        const float menge = reif * dd[2];
        float wachsen = 0.0f;
        // No crack shows up to t = 3, whatever the noise in the arrival time says.
        if (t > 3.0f) wachsen = klemm((t - bb[3]) / 0.08f, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            // A hard switch, not a blend: as soon as the crack reaches a pixel, its ice jumps to
            // the shifted shard's colour.
            float eis = wachsen > 0 ? bb[c] : a[c];
            eis = eis * (1.0f - dd[0] * wachsen * 0.2f) + dd[1] * wachsen * glanz[c];
            eis = eis * (1.0f - frost) + cc[c] * frost;
            r.d[i * 3 + c] = float(szene[i * 3 + c]) * (1.0f - menge) + klemm(eis, 0.0f, 255.0f) * menge;
        }
    }
    return r;
}

// The random sequence depends on the order of calls on z and on their number. Adding, removing or
// moving one draw changes everything drawn after it, so the reservations and loops below must keep
// their places.
Zusatz planen(const VwVorbereitung& v) {
    const int b = v.b, h = v.h;
    const std::size_t n = std::size_t(b) * h;
    const int bx = v.rahmen.x, by = v.rahmen.y, bw = v.rahmen.b, bh = v.rahmen.h;
    // Size factor for pixel lengths: a person 250 px wide gives 2.5, and anything under 100 px
    // stays at 1.
    const float s = std::max(1.0f, float(bw) / 100.0f);
    VwZufall z(kSaatZustand);

    auto P = [&](std::size_t i) { return v.fest[i] != 0; };
    // Body pixels in row order; random picks are indices into these two lists, not pixel numbers.
    // Both are empty if the mask is.
    std::vector<int> lx, ly;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            if (P(std::size_t(y) * b + x)) {
                lx.push_back(x);
                ly.push_back(y);
            }
    const std::int64_t m = std::int64_t(lx.size());

    // Every draw of the generator first, in the order the steps use them
    // (none depends on a blurred field); the blurs then run side by side.
    const float cx = bx + 0.5f * bw, cy = by + 0.45f * bh;
    // Moves z past one whole field now; the drawing itself happens later in the tasks.
    auto roh = [&] { return vormerken(z, b, h); };
    // 1-2.
    const auto r1 = roh(), r2 = roh(), r3 = roh(), r4 = roh(), r5 = roh();
    // 5: the specks' pixels, radii and values.
    struct Fleck {
        // Index into `lx` and `ly`.
        std::int64_t j;
        int r;
        float w;
    };
    std::vector<Fleck> flecke;
    // One speck per 350 pixels of the person's box, at most one per body pixel: a 200 x 350 box
    // gives 200.
    for (const auto j : z.auswahl(m, std::min<std::int64_t>(std::int64_t(bw) * bh / 350, m))) {
        const int r = int(z.ganz(2)) + 1;
        const float w = z.gleich(0.3f, 1.0f);
        flecke.push_back({j, r, w});
    }
    // 6: the crack lines.
    struct Linie {
        int x0, y0, x1, y1;
        float grau;
    };
    std::vector<Linie> linien;
    // Without body pixels there is no position to pick, so no line is drawn and z stays where it
    // is.
    if (m > 0) {
        // One line per 2500 box pixels, held within 8 to 60: a 100 x 300 box gives 12.
        const int anzahl = int(std::max(8.0f, std::min(float(bw) * float(bh) / 2500.0f, 60.0f)));
        for (int l = 0; l < anzahl; ++l) {
            const auto p = z.ganz(m);
            const float alpha = z.gleich(0.0f, std::numbers::pi_v<float>);
            // Half the line's length, since it runs this far both ways from the picked pixel;
            // whole lines span 6 to 24 percent of the box width.
            const float laenge = z.gleich(0.03f, 0.12f) * bw;
            const float dx = std::cos(alpha) * laenge, dy = std::sin(alpha) * laenge;
            const float x = float(lx[p]), y = float(ly[p]);
            const float grau = z.gleich(0.25f, 0.7f);
            linien.push_back({int(x - dx), int(y - dy), int(x + dx), int(y + dy), grau});
        }
    }
    // 7, 9.
    const auto r6 = roh(), r7 = roh(), r8 = roh(), r9 = roh();
    // 10: seeds.
    const int K = int(klemm(float(bw) * float(bh) / 900.0f, 30.0f, 110.0f));
    std::vector<std::int64_t> saaten;
    for (const auto j : z.auswahl(m, K)) saaten.push_back(std::int64_t(ly[j]) * b + lx[j]);
    // Extra seeds cluster around the impact point, so the shards there are smaller. Both values
    // are drawn before the test, so a rejected seed uses up as much of the sequence as an accepted
    // one.
    for (int k = 0; k < K / 2; ++k) {
        const float g1 = z.normal(), g2 = z.normal();
        const float px = cx + g1 * 0.12f * bw, py = cy + g2 * 0.12f * bw;
        // The range checks must come before `P`, which indexes the mask unchecked.
        if (px >= 0 && px < b && py >= 0 && py < h && P(std::size_t(int(py)) * b + int(px)))
            saaten.push_back(std::int64_t(int(py)) * b + int(px));
    }
    // 11, 13.
    const auto r10 = roh(), r11 = roh(), r12 = roh(), r13 = roh(), r14 = roh();

    // These tasks capture by value and never touch z, so the order in which they finish has no
    // effect on the result.
    auto fz1 = nebenher([=] { return rauschenAus(r1.ziehen(), mind(bw / 30.0f)); });
    auto fz2 = nebenher([=] { return rauschenAus(r2.ziehen(), mind(2.5f * s)); });
    auto fz3 = nebenher([=] { return rauschenAus(r3.ziehen(), mind(0.8f * s)); });
    auto fz4 = nebenher([=] { return rauschenAus(r4.ziehen(), mind(7 * s), mind(9.8f * s)); });
    auto fz5 = nebenher([=] { return rauschenAus(r5.ziehen(), mind(2.5f * s)); });
    auto fz6 = nebenher([=] { return rauschenAus(r6.ziehen(), mind(4 * s)); });
    auto fz7 = nebenher([=] { return rauschenAus(r7.ziehen(), 0.6f); });
    auto fz8 = nebenher([=] { return rauschenAus(r8.ziehen(), mind(1.2f * s)); });
    auto fz9 = nebenher([=] { return rauschenAus(r9.ziehen(), mind(5 * s)); });
    auto fz10 = nebenher([=] { return rauschenAus(r10.ziehen(), mind(3 * s)); });
    auto fz11 = nebenher([=] { return rauschenAus(r11.ziehen(), mind(0.8f * s)); });
    auto fz12 = nebenher([=] { return rauschenAus(r12.ziehen(), mind(3 * s)); });
    auto fz13 = nebenher([=] { return rauschenAus(r13.ziehen(), mind(0.8f * s)); });
    auto fz14 = nebenher([=] { return rauschenAus(r14.ziehen(), mind(2 * s)); });

    // 5. Frost specks.
    auto fS = nebenher([&] {
        VwFeld S(b, h, 1);
        for (const Fleck& f : flecke)
            for (int dy = -f.r; dy <= f.r; ++dy)
                for (int dx = -f.r; dx <= f.r; ++dx) {
                    // Radius 1 covers a plus of five pixels, radius 2 thirteen. Where specks
                    // overlap, the later one's value stands.
                    const int x = lx[f.j] + dx, y = ly[f.j] + dy;
                    if (dx * dx + dy * dy <= f.r * f.r && x >= 0 && y >= 0 && x < b && y < h) S.at(x, y) = f.w;
                }
        return VwCV::gauss(S, 0.7f);
    });
    // 6. Crack lines.
    auto fC = nebenher([&] {
        VwFeld C(b, h, 1);
        const float breite = float(std::max(1, int(1.5f * s)));
        for (const Linie& l : linien) linie(C, l.x0, l.y0, l.x1, l.y1, breite, l.grau);
        return VwCV::gauss(C, 1.2f + s);
    });
    // 3. Inner depth.
    const VwFeld D = VwCV::abstand(v.fest, b, h, true);
    // Reads D by reference; the unblurred D is needed again for the rim shading.
    auto fDb = nebenher([&] { return VwCV::gauss(D, 3.0f); });

    // 1. Frost arrival.
    const VwFeld z1 = fz1.get(), z2 = fz2.get(), z3 = fz3.get();
    std::vector<float> T1(n);
    for (int y = 0; y < h; ++y) {
        // 0 at the bottom of the box and 1 at its top, so frost climbs from 0.4 at the feet to 2.6
        // at the head, with 1.5 halfway. Rows above and below the box keep the end values, and the
        // noise frays the front.
        const float N = float(by + bh - y) / float(std::max(1, bh));
        const float basis = N < 1 ? 2.2f * std::max(N, 0.0f) + 0.4f : 2.6f;
        for (int x = 0; x < b; ++x) {
            const std::size_t i = std::size_t(y) * b + x;
            T1[i] = basis + 0.2f * z1.d[i] + 0.07f * z2.d[i] + 0.04f * z3.d[i];
        }
    }

    // 2. Relief and normals.
    const VwFeld z4 = fz4.get(), z5 = fz5.get();
    // The noise height grows with s just as its blur widths do, so slopes stay about alike at any
    // size. A missing depth field counts as flat.
    VwFeld relief(b, h, 1);
    for (std::size_t i = 0; i < n; ++i)
        relief.d[i] = 0.35f * (v.tiefe.d.size() == n ? v.tiefe.d[i] : 0.0f) + s * (0.45f * z4.d[i] + 0.12f * z5.d[i]);
    relief = VwCV::gauss(relief, 1.6f);
    // The row derivative comes first in the result.
    const auto [gy, gx] = VwCV::gradient(relief);
    std::vector<float> nx(n), ny(n), nz(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Normal of a height field, (-gx, -gy, 1) scaled to length 1: flat ice gives (0, 0, 1), a
        // slope of 1 gives nz = 0.707.
        const float q = 1.0f / std::sqrt(gx.d[i] * gx.d[i] + gy.d[i] * gy.d[i] + 1.0f);
        nx[i] = -gx.d[i] * q;
        ny[i] = -gy.d[i] * q;
        nz[i] = q;
    }

    // 4. Refracted body colour (its blur beside the inner depth's).
    const VwFeld szene = VwFeld::rgb(v.szene, b, h);
    VwFeld kx(b, h, 1), ky(b, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = std::size_t(y) * b + x;
            // Refraction as a shifted look-up, at most 3 * s pixels against the normal's tilt.
            kx.d[i] = x - 3 * s * nx[i];
            ky.d[i] = y - 3 * s * ny[i];
        }
    auto fGebrochen = nebenher([&] { return VwCV::gauss(VwCV::remap(szene, kx, ky, 2), 0.25f * s + 0.6f); });
    // 8 (look-up only): the reflection, independent of the colour.
    VwFeld ex(b, h, 1), ey(b, h, 1);
    for (std::size_t i = 0; i < n; ++i) {
        // The normal alone picks the place in the environment picture; flat ice reads (256, 98).
        ex.d[i] = klemm(230 * nx[i] + 256, 0.0f, 511.0f);
        ey.d[i] = klemm(110 * ny[i] + 118 - 20, 0.0f, 255.0f);
    }
    auto fM = nebenher([&] { return VwCV::remap(v.umgebung, ex, ey, 0); });

    // 3 (cont.).
    const VwFeld Db = fDb.get();
    // Depth at which the ice counts as fully thick: 30 px for a person 250 px wide, and never
    // below 4, which also keeps the division valid.
    const float teiler = 0.12f * bw < 4 ? 4.0f : 0.12f * bw;
    std::vector<float> I(n);
    for (std::size_t i = 0; i < n; ++i) I[i] = klemm(Db.d[i] / teiler, 0.0f, 1.0f);

    const VwFeld gebrochen = fGebrochen.get();
    const float absorb[3] = {0.45f, 0.18f, 0.05f};
    const float toenung[3] = {178, 205, 225};
    std::vector<float> E(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const float* c = &gebrochen.d[i * 3];
        const float g = (c[0] + c[1] + c[2]) / 3.0f;
        // Share of body colour that survives the milky tint. At full thickness a = exp(-1.1) =
        // 0.33, so the tint weighs 0.4 * 0.67 = 0.27; at the edge only about 0.08.
        const float a = std::exp(-0.55f * (1.6f * I[i] + 0.4f));
        for (int k = 0; k < 3; ++k) {
            const float cs = g + 0.5f * (c[k] - g);
            // The two weights add up to 1. Red is absorbed most and blue least: at full thickness
            // 61 percent of red passes but 95 percent of blue, which turns deep ice bluish.
            E[i * 3 + k] = 0.4f * (1 - a) * toenung[k] +
                           cs * std::exp(-(0.8f * I[i] + 0.3f) * absorb[k]) * (1 - 0.4f * (1 - a));
        }
    }
    const VwFeld S = fS.get();
    const VwFeld C = fC.get();

    // 7. Crack and rim shading.
    const VwFeld z6 = fz6.get();
    {
        const float A[3] = {0.9f, 1.0f, 1.08f}, B[3] = {0, 8, 20}, R[3] = {205, 228, 244};
        const float randBreite = std::max(1.5f, 2.5f * s);
        for (std::size_t i = 0; i < n; ++i) {
            const float f = klemm(0.5f * z6.d[i] + 0.6f, 0.0f, 1.0f);
            const float w = C.d[i] * f * 60.0f;
            // 1 at depth 0 and fading inwards, so the rim colour takes at most half of the pixel.
            const float e = std::exp(-D.d[i] / randBreite);
            for (int k = 0; k < 3; ++k) {
                // Specks and cracks are scaled by the thickness and so vanish towards the outline,
                // where the rim colour takes over.
                const float vc = ((S.d[i] * 45 + w) * I[i] + E[i * 3 + k]) * A[k] + B[k];
                E[i * 3 + k] = vc * (1 - 0.5f * e) + R[k] * 0.5f * e;
            }
        }
    }

    // 8. Reflection and highlight.
    const VwFeld M = fM.get();
    // Half vector between the light and a viewer looking straight on, (0, 0, 1), normalised below.
    float H[3] = {licht[0], licht[1], licht[2] + 1.0f};
    {
        const float l = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
        for (float& c : H) c /= l;
    }
    VwFeld eis(b, h, 3);
    for (std::size_t i = 0; i < n; ++i) {
        // Schlick's approximation of the Fresnel reflection: 4 percent on flat ice, rising towards
        // 1 at grazing angles.
        const float F = 0.04f + 0.96f * std::pow(1 - nz[i], 5.0f);
        const float d = klemm(nx[i] * H[0] + ny[i] * H[1] + nz[i] * H[2], 0.0f, 1.0f);
        // A narrow and a broad highlight; together they can pass 255, which the clamp below
        // catches.
        const float hl = (1.2f * std::pow(d, 160.0f) + 0.08f * std::pow(d, 30.0f)) * 255.0f;
        for (int k = 0; k < 3; ++k)
            eis.d[i * 3 + k] = klemm(E[i * 3 + k] * (1 - 0.5f * F) + M.d[i * 3 + k] * F * 0.45f + hl, 0.0f, 255.0f);
    }

    // 9. Frost layer.
    const VwFeld z7 = fz7.get(), z8 = fz8.get(), z9 = fz9.get();
    std::vector<float> frost(n * 3), klarheit(n);
    {
        const float W[3] = {226, 236, 245};
        for (std::size_t i = 0; i < n; ++i) {
            const float q = klemm(0.5f * z7.d[i] + 0.5f * z8.d[i] + 0.3f, 0.0f, 1.0f);
            // At most 0.3, and higher where the ice is thin, so lasting frost gathers near the
            // outline. `eisCPU` uses it as the share that does not clear.
            klarheit[i] = 0.3f * klemm(0.6f * z9.d[i] - 0.1f + 0.6f * (1 - I[i]), 0.0f, 1.0f);
            for (int k = 0; k < 3; ++k)
                frost[i * 3 + k] =
                    (0.35f * v.szene[i * 3 + k] + 0.65f * W[k]) * (0.72f + 0.28f * q) + (q > 0.97f ? 30.0f : 0.0f);
        }
    }

    // 10. Shard cells.
    std::sort(saaten.begin(), saaten.end());
    // Needs the sorted order. A pixel picked twice would otherwise hold two labels, the second
    // without any pixels.
    saaten.erase(std::unique(saaten.begin(), saaten.end()), saaten.end());
    std::vector<float> sx, sy;
    for (const auto i : saaten) {
        sx.push_back(float(i % b));
        sy.push_back(float(i / b));
    }
    std::vector<std::int32_t> L0(n, 0);
    {
        // The margin gives the ragged look-ups of step 11 labelled pixels just outside the box;
        // beyond it the label stays 0. For s = 2.5 it is 24 px.
        const int rand = int(8 * s) + 4;
        const int ya = std::max(0, by - rand), ye = std::min(h, by + bh + rand);
        const int xa = std::max(0, bx - rand), xe = std::min(b, bx + bw + rand);
        for (int y = ya; y < ye; ++y)
            for (int x = xa; x < xe; ++x) {
                std::int32_t best = 1;
                float bd = 0;
                for (std::size_t j = 0; j < sx.size(); ++j) {
                    const float dx = float(x) - sx[j], dy = float(y) - sy[j];
                    const float d = dx * dx + dy * dy;
                    // Strictly nearer wins, so a tie goes to the seed that comes first in row
                    // order and the labels are reproducible.
                    if (j == 0 || d < bd) {
                        bd = d;
                        best = std::int32_t(j + 1);
                    }
                }
                L0[std::size_t(y) * b + x] = best;
            }
    }

    // 11. Ragged cell borders.
    const VwFeld z10 = fz10.get(), z11 = fz11.get(), z12 = fz12.get(), z13 = fz13.get();
    std::vector<std::int32_t> L(n, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = std::size_t(y) * b + x;
            if (!P(i)) continue;
            // Each body pixel takes the label of a spot displaced by noise, which frays the
            // straight cell borders. Rounding and clamping keep the index inside the field.
            const int jx = int(klemm(weg(x + 1.2f * s * z10.d[i] + 0.35f * s * z11.d[i]), 0.0f, float(b - 1)));
            const int jy = int(klemm(weg(y + 1.2f * s * z12.d[i] + 0.35f * s * z13.d[i]), 0.0f, float(h - 1)));
            L[i] = L0[std::size_t(jy) * b + jx];
        }

    // 12. Crack map.
    VwFeld Kr(b, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = std::size_t(y) * b + x;
            if (!P(i)) continue;
            const auto l = L[i];
            bool anders = false;
            // Only the left, upper and diagonal neighbours are compared, so a border is marked on
            // one side and stays thin. Label 0 outside the body makes the left and upper outline
            // count as a crack too.
            if (x > 0 && L[i - 1] != l) anders = true;
            if (y > 0 && L[i - b] != l) anders = true;
            if (x > 0 && y > 0 && L[i - b - 1] != l) anders = true;
            Kr.d[i] = anders ? 1.0f : 0.0f;
        }
    auto fFein = nebenher([&] { return VwCV::gauss(Kr, 0.5f); });
    auto fBreit = nebenher([&] { return VwCV::gauss(Kr, 1.5f + s); });

    // 13. Crack arrival.
    const VwFeld z14 = fz14.get();
    std::vector<float> rissZeit(n);
    {
        // Cracks spread outwards from the impact point. For a 200 x 400 box rho is 300, so a pixel
        // 150 px away cracks at 3 + 0.45 * 0.5 = 3.225 plus noise; the distance part ends at 3.54.
        const float rho = 0.75f * float(std::max(bw, bh));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const std::size_t i = std::size_t(y) * b + x;
                const float d = std::hypot(x - cx, y - cy);
                const float dn = rho >= 1 ? d / rho : d;
                rissZeit[i] = 3 + 0.45f * klemm(dn, 0.0f, 1.2f) + 0.03f * z14.d[i];
            }
    }

    // 14. Each shard's ice shifted by its own offset.
    const std::int32_t groesstes = n ? std::max<std::int32_t>(0, *std::max_element(L.begin(), L.end())) : 0;
    std::vector<float> ox(std::size_t(groesstes) + 1), oy(std::size_t(groesstes) + 1);
    // Label 0 draws an offset as well, although step 15 keeps the unshifted ice outside the body;
    // skipping it would change the later draws.
    for (std::int32_t k = 0; k <= groesstes; ++k) {
        ox[k] = z.normal() * 0.9f * s;
        oy[k] = z.normal() * 0.9f * s;
    }
    VwFeld rx(b, h, 1), ry(b, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = std::size_t(y) * b + x;
            rx.d[i] = x + ox[L[i]];
            ry.d[i] = y + oy[L[i]];
        }
    const VwFeld verschoben = VwCV::remap(eis, rx, ry, 2);

    // 15. The four fields.
    const VwFeld fein = fFein.get(), breit = fBreit.get();
    Zusatz e;
    e.t1 = VwFeld(b, h, 4);
    e.t2 = VwFeld(b, h, 4);
    e.t3 = VwFeld(b, h, 4);
    e.t4 = VwFeld(b, h, 4);
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            e.t1.d[i * 4 + k] = eis.d[i * 3 + k];
            e.t2.d[i * 4 + k] = P(i) ? verschoben.d[i * 3 + k] : eis.d[i * 3 + k];
            e.t3.d[i * 4 + k] = frost[i * 3 + k];
        }
        e.t1.d[i * 4 + 3] = T1[i];
        e.t2.d[i * 4 + 3] = rissZeit[i];
        e.t3.d[i * 4 + 3] = klarheit[i];
        e.t4.d[i * 4 + 0] = fein.d[i];
        e.t4.d[i * 4 + 1] = breit.d[i];
        // Without a soft mask the weight is 0 everywhere and `eisCPU` returns the plain scene.
        e.t4.d[i * 4 + 2] = v.maske.d.size() == n ? v.maske.d[i] : 0.0f;
    }

    // Shards. The ice at the moment of the burst colours them.
    const VwFeld J = eisCPU(3.6f, e.t1, e.t2, e.t3, e.t4, v.szene);
    // The floor row for the shards, kept at least 3 px above the lower edge of the picture.
    const float boden = float(std::min(h - 3, v.bodenPx - 2));
    std::vector<std::vector<std::size_t>> gruppen(std::size_t(groesstes) + 1);
    for (std::size_t i = 0; i < n; ++i)
        if (L[i] > 0) gruppen[L[i]].push_back(i);
    struct Flecken {
        VwFeld farbe, grad;
    };
    std::vector<Flecken> flecken;
    for (std::int32_t l = 1; l <= groesstes; ++l) {
        const auto& g = gruppen[l];
        // Splinters under six pixels are dropped before any draw is made for them. Places in
        // `e.scherben` therefore need not match the cell labels.
        if (g.size() < 6) continue;
        int x0 = b, y0 = h, x1 = -1, y1 = -1;
        double sumX = 0, sumY = 0;
        for (const auto i : g) {
            const int x = int(i % b), y = int(i / b);
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
            sumX += x;
            sumY += y;
        }
        // From here the box ends one past the last column and row.
        ++x1;
        ++y1;
        const int w = x1 - x0, hb = y1 - y0;
        Scherbe sc;
        sc.box = {x0, y0, x1, y1};
        sc.mitte = {float(sumX) / float(g.size()), float(sumY) / float(g.size())};
        const float dx = sc.mitte[0] - cx, dy = sc.mitte[1] - cy;
        const float dist = std::sqrt(dx * dx + dy * dy);
        const float tempo = z.gleich(0.4f, 1.1f);
        const float gs = z.normal() * 0.15f;
        const float hub = z.gleich(0.3f, 0.8f);
        const float f = std::min(1.0f, dist / float(bw));
        // The push falls with distance from the impact. For bw = 200, dist = 100 and tempo = 1 it
        // is (1.3 - 0.5) * 200 = 160 px/s outwards; the small addend covers a shard centred on the
        // impact point.
        const float stoss = (1.3f - f) * tempo * float(bw) / (dist + 0.001f);
        // y points down, so subtracting `hub` throws the shard upwards.
        sc.tempo = {stoss * dx + gs * bw, stoss * dy - hub * bw};
        const float g1 = z.normal(), g2 = z.normal();
        const float ph = z.gleich(0.0f, 2.0f * std::numbers::pi_v<float>);
        sc.dreh = 4.5f * g1;
        sc.tiefe = 0.35f * g2;
        sc.phase = ph;
        // The centre rests above the floor by 0.3 of the longer side, since the shard extends
        // around it.
        sc.ruhe = boden - 0.3f * float(std::max(w, hb));

        // One empty pixel all round, so the blurred edge has room; hence the +1 and -1 in the
        // patch coordinates.
        const int pw = w + 2, ph2 = hb + 2;
        VwFeld maske(pw, ph2, 1);
        for (const auto i : g) maske.at(int(i % b) - x0 + 1, int(i / b) - y0 + 1) = 1.0f;
        const VwFeld mb = VwCV::gauss(maske, 0.8f);
        const VwFeld mc = VwCV::gauss(maske, 1.2f);
        Flecken fl{VwFeld(pw, ph2, 4), VwFeld(pw, ph2, 4)};
        for (int vv = 0; vv < ph2; ++vv)
            for (int u = 0; u < pw; ++u) {
                // Differences across two pixels, not halved. On the outermost columns both reads
                // reflect to the same pixel, so the x gradient is 0 there, and likewise y on the
                // outer rows.
                fl.grad.at(u, vv, 0) = mb.at(spiegel(u + 1, pw), vv) - mb.at(spiegel(u - 1, pw), vv);
                fl.grad.at(u, vv, 1) = mb.at(u, spiegel(vv + 1, ph2)) - mb.at(u, spiegel(vv - 1, ph2));
                const float mm = maske.at(u, vv);
                if (mm != 1.0f) continue;
                // Brightens the cut edge: deep inside, mc is 1 and adds 44; near the edge mc falls
                // and the addition grows.
                const float rand = 110.0f * klemm(mm - 0.6f * mc.at(u, vv), 0.0f, 1.0f);
                const std::size_t j = std::size_t(y0 + vv - 1) * b + (x0 + u - 1);
                fl.farbe.at(u, vv, 0) = (1.08f * J.d[j * 3 + 0] + rand) * mm;
                fl.farbe.at(u, vv, 1) = (1.08f * J.d[j * 3 + 1] + 6 + rand) * mm;
                fl.farbe.at(u, vv, 2) = (1.08f * J.d[j * 3 + 2] + 14 + rand) * mm;
                fl.farbe.at(u, vv, 3) = mm;
            }
        // Pushed together, so shard k and patch k belong to each other when the atlas is filled.
        e.scherben.push_back(sc);
        flecken.push_back(std::move(fl));
    }

    // Atlas.
    std::vector<std::array<int, 2>> groessen;
    for (const auto& sc : e.scherben) groessen.push_back({sc.box[2] - sc.box[0], sc.box[3] - sc.box[1]});
    const Packung pack = packen(groessen);
    e.atlasA = VwFeld(kEisAtlasBreite, pack.hoehe, 4);
    e.atlasG = VwFeld(kEisAtlasBreite, pack.hoehe, 4);
    for (std::size_t k = 0; k < e.scherben.size(); ++k) {
        e.scherben[k].atlas = pack.orte[k];
        const auto& fl = flecken[k];
        for (int vv = 0; vv < fl.farbe.h; ++vv)
            for (int u = 0; u < fl.farbe.b; ++u) {
                const int ax = pack.orte[k][0] + u, ay = pack.orte[k][1] + vv;
                for (int c = 0; c < 4; ++c) e.atlasA.at(ax, ay, c) = fl.farbe.at(u, vv, c);
                e.atlasG.at(ax, ay, 0) = fl.grad.at(u, vv, 0);
                e.atlasG.at(ax, ay, 1) = fl.grad.at(u, vv, 1);
            }
    }

    // Dust from the cracks.
    std::vector<std::size_t> kandidaten;
    for (std::size_t i = 0; i < n; ++i)
        if (Kr.d[i] > 0) kandidaten.push_back(i);
    if (!kandidaten.empty()) {
        // One grain per 60 box pixels, held within 200 to 1500: a 100 x 300 box gives 500.
        const auto N = std::int64_t(klemm(float(bw) * float(bh) / 60.0f, 200.0f, 1500.0f));
        const auto kz = std::int64_t(kandidaten.size());
        std::vector<std::size_t> wahl;
        // With fewer crack pixels than grains, pixels are picked with repetition, so the count N
        // is still reached.
        if (kz < N)
            for (std::int64_t k = 0; k < N; ++k) wahl.push_back(kandidaten[z.ganz(kz)]);
        else
            for (const auto j : z.auswahl(kz, N)) wahl.push_back(kandidaten[j]);
        std::vector<float> tempo(N), ga(N), gb(N), leben(N), hell(N);
        // Drawn property by property rather than grain by grain; merging these loops would hand
        // the values to other grains.
        for (auto& t : tempo) t = z.gleich(0.2f, 1.3f);
        for (std::int64_t k = 0; k < N; ++k) {
            ga[k] = z.normal() * 0.25f;
            gb[k] = z.normal() * 0.25f;
        }
        for (auto& t : leben) t = z.gleich(0.5f, 1.4f);
        for (auto& t : hell) t = z.gleich(0.4f, 1.0f);
        for (std::int64_t k = 0; k < N; ++k) {
            const float x = float(wahl[k] % b), y = float(wahl[k] / b);
            const float dx = x - cx, dy = y - cy;
            const float l = std::sqrt(dx * dx + dy * dy) + 0.001f;
            // Outwards at 0.2 to 1.3 box widths per second plus a random drift; the addend in l
            // avoids dividing by zero at the impact point.
            e.staub0.push_back({x, y, (dx / l * tempo[k] + ga[k]) * bw, (dy / l * tempo[k] + gb[k]) * bw});
            e.staub1.push_back({leben[k], hell[k], 0.0f, 0.0f});
        }
    }
    e.aufprall = {cx, cy};
    // Gravity scales with the person's height, so the fall looks alike at any size: bh = 300 gives
    // 2943 px/s^2.
    e.schwere = 9.81f * float(bh);
    return e;
}

}  // namespace EisVorbereitung
