/*
 * Plays a picture back as from a real tape in two draws: a chroma pass into a small texture, then
 * the playback pass into the target. wiedergabe drives both with records from Parameter, a line
 * table from zeilenFertig and noise from rauschTextur. Random values come from saat, tick and a
 * key, so the same saat repeats the same run. Two chroma textures swap roles each frame, so that
 * the previous chroma can smear into the next. NativVHSEchtRing stores past pictures and
 * overwrites the oldest when full.
 */
#include "NativVHSEcht.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <random>

#include <epoxy/gl.h>

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"
#include "vhs_shader.h"

using NativVHSEcht::Parameter;

namespace {
// Derived from the picture width and shared by lumaGewichte and puffer, which have to agree on
// radius and spacing.
struct Filter {
    float s;  // luma sigma, at least 0.3
    float c;  // sample spacing
    int r;    // radius in samples
    float e;  // peaking sigma
    float d;  // peaking shift
};

// Width 1920 with lumaUnschaerfe 1 gives s 2.304, spacing 1.152 and radius ceil(11.44) = 12. From
// s = 2 up the spacing grows with s, so the radius stays 12 and there are at most 25 taps. Width
// 384 gives s 0.46, spacing 1 and radius 3: the seven taps wiedergabe looks for.
Filter filter(const Parameter& p, int breite) {
    Filter f{};
    const float s = 0.0012f * static_cast<float>(breite) * p.lumaUnschaerfe;
    f.s = std::max(s, 0.3f);
    f.e = 2.6f * f.s;
    f.d = 0.8f * f.s;
    f.c = std::max(0.5f * f.s, 1.0f);
    f.r = static_cast<int>(std::ceil(2.2f * f.e / f.c));
    return f;
}

// Shifts and wrapping multiplications spread each input bit over the word, so neighbouring inputs
// give unrelated results.
uint64_t mischen64(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Runs from 0 to 1 with zero slope at both ends, so joined noise cells show no kink.
double glatt(double u) { return u * u * (3.0 - 2.0 * u); }

float halbZuFloat(uint16_t h) {
    // Exponent 0 holds zero and subnormals in steps of 2^-24, 31 holds infinity and NaN. Otherwise
    // 112 moves the bias from 15 to 127: 0x3C00 becomes 1.0.
    const uint32_t vz = (h & 0x8000u) << 16, e = (h >> 10) & 0x1F, m = h & 0x3FF;
    if (e == 0) return (vz ? -1.0f : 1.0f) * std::ldexp(static_cast<float>(m), -24);
    if (e == 31) return std::bit_cast<float>(vz | 0x7F800000u | (m << 13));
    return std::bit_cast<float>(vz | ((e + 112) << 23) | (m << 13));
}
}  // namespace

// Subtracts a wider, shifted Gaussian from a narrow one, which overshoots at edges. Both are
// normalised first, so the weights sum to (1 + peaking) - peaking = 1 and flat areas keep their
// brightness. Single weights can be negative.
std::vector<float> Parameter::lumaGewichte(int breite) const {
    const Filter f = filter(*this, breite);
    std::vector<double> a, b;
    double sa = 0, sb = 0;
    for (int i = -f.r; i <= f.r; ++i) {
        const double x = i * static_cast<double>(f.c);
        a.push_back(std::exp(-x * x / (2.0 * f.s * f.s)));
        b.push_back(std::exp(-(x + f.d) * (x + f.d) / (2.0 * f.e * f.e)));
        sa += a.back();
        sb += b.back();
    }
    std::vector<float> g;
    for (size_t i = 0; i < a.size(); ++i)
        g.push_back(static_cast<float>(a[i] / sa * (1.0 + peaking) - b[i] / sb * peaking));
    return g;
}

// Lengths given as fractions of the width become pixels here: a chromaVersatz of 0.0035 is 6.72 at
// width 1920. wiedergabe fills in the values that change per frame, P[0][3], P[6][2], P[7][1],
// P[8] and P[9], before the upload.
std::vector<Vier> Parameter::puffer(int breite, int hoehe) const {
    const Filter f = filter(*this, breite);
    const float W = static_cast<float>(breite);
    std::vector<Vier> p(10, Vier{});
    p[0] = {576.0f, static_cast<float>(f.r), f.c, 0.0f};
    p[1] = {f.s, 0.0f, lumaRauschen, chromaRauschen};
    p[2] = {0.0f, chromaVersatz * W, std::max(0.5f, 0.0055f * W * chromaTau), saettigung};
    p[3] = {schwarz, 0, 0, 0};
    p[4] = {echo, echoAbstand * W, farbphase, 0};
    p[5] = {halbbild ? 1.0f : 0.0f, senkrecht, maskenSchritt * W, knie};
    p[6] = {W, static_cast<float>(hoehe), 0, 0};
    p[7] = {nachziehen, 0, 0, 0};
    return p;
}

// Box-Muller from two uniform draws. The lower limit of u1 keeps the logarithm finite and the
// result within about 8.5. Two numbers are used up per call, u1 first.
double normalWert(NativVHSSaat& g) {
    const double u1 = g.gleich(2.220446049250313e-16, 1.0);
    const double u2 = g.gleich(0.0, 1.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

// The whole text has to be one finite decimal number: "+1.5" and "1e3" pass, while "", "+-3", "5 "
// and "inf" give nullopt.
std::optional<double> vhsZahl(const std::string& text) {
    const char* a = text.data();
    const char* e = a + text.size();
    if (a != e && *a == '+') {
        ++a;  // from_chars takes only the minus sign
        if (a != e && (*a == '+' || *a == '-')) return std::nullopt;
    }
    if (a == e) return std::nullopt;
    double x = 0;
    const auto [ende, fehler] = std::from_chars(a, e, x, std::chars_format::general);
    if (fehler != std::errc() || ende != e || !std::isfinite(x)) return std::nullopt;
    return x;
}

// Echo and smear are 0, so wiedergabe picks the programs without them. Fields not set here, such
// as halbbild, senkrecht and maskenSchritt, keep their defaults.
Parameter NativVHSEcht::bandStandard() {
    Parameter p;
    p.lumaUnschaerfe = 1;
    p.peaking = 0.55f;
    p.lumaRauschen = 0.02f;
    p.chromaRauschen = 0.03f;
    p.zeitbasis = 0.0012f;
    p.chromaVersatz = 0.0035f;
    p.chromaTau = 1;
    p.saettigung = 0.88f;
    p.schwarz = 0.035f;
    p.kopfumschaltung = 1;
    p.dropouts = 0.0006f;
    p.dropoutLaenge = 0.03f;
    p.echo = 0;
    p.echoAbstand = 0.012f;
    p.farbphase = 0.03f;
    p.halbbildVersatz = 0.0005f;
    p.knie = 0.86f;
    p.nachziehen = 0;
    p.chromaProben = 192;
    return p;
}

// Tells whether each picture row can be read as one whole source row. Up to 288 rows the chroma
// texture is as high as the picture, so its rows match too. The loop over the centres comes last
// and runs only for such heights.
bool NativVHSEcht::zeilenGenau(const Parameter& p, int hoehe) {
    return !p.halbbild && p.echo <= 0 && p.senkrecht == std::round(p.senkrecht) && std::fabs(p.senkrecht) < 65536 &&
           hoehe >= 2 && hoehe <= 288 && vhsZentrenGenau(hoehe);
}

// Checks in float that dividing a pixel centre by n and multiplying it back returns the same
// value. Powers of two pass; other sizes depend on rounding.
bool vhsZentrenGenau(int n) {
    const auto nf = static_cast<float>(n);
    for (int x = 0; x < n; ++x) {
        const float mitte = static_cast<float>(x) + 0.5f;
        if ((mitte / nf) * nf != mitte) return false;
    }
    return true;
}

// Rounds to the nearest half float, ties to even in the default rounding mode. 1.0 becomes 0x3C00.
// 65519 becomes 65504, the largest finite half, while 65520 is a tie that carries into infinity.
uint16_t halbBits(float x) {
    const uint32_t f = std::bit_cast<uint32_t>(x);
    const uint16_t vz = static_cast<uint16_t>((f >> 16) & 0x8000u);
    const uint32_t b = f & 0x7FFFFFFFu;
    if (b > 0x7F800000u) return vz | 0x7E00;          // NaN: quiet
    if (b >= 0x47800000u) return vz | 0x7C00;         // 65536 and up, infinity
    if (b < 0x38800000u) {                            // below 2^-14: subnormal or zero
        const double n = std::nearbyint(static_cast<double>(std::bit_cast<float>(b)) * 0x1p24);
        return vz | static_cast<uint16_t>(n);  // 1024 is the smallest normal, as it should be
    }
    const uint32_t e = (b >> 23) - 112;  // rebias 127 -> 15
    const uint32_t m = b & 0x7FFFFFu;
    uint32_t h = (e << 10) | (m >> 13);
    // The 13 dropped bits; 0x1000 is exactly half a step.
    const uint32_t rest = m & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (h & 1u))) ++h;  // a carry may reach infinity
    return vz | static_cast<uint16_t>(h);
}

float halbGerundet(float x) { return halbZuFloat(halbBits(x)); }

NativVHSEchtBasis::NativVHSEchtBasis() {
    std::random_device quelle;
    // 20 bits, the range to which option also cuts a given saat.
    saat = std::uniform_int_distribution<uint32_t>(0, 0xFFFFF)(quelle);
}

void NativVHSEchtBasis::option(const std::string& schluessel, const std::string& wert) {
    if (schluessel == "stufe") {
        // Any value other than "Echt" switches the stage off.
        an = wert == "Echt";
    } else if (schluessel == "saat") {
        // Decimal, an optional leading sign, within the unsigned 32-bit range.
        if (wert.empty()) return;
        const char* a = wert.data();
        const char* e = a + wert.size();
        bool minus = false;
        if (*a == '+' || *a == '-') {
            minus = *a == '-';
            ++a;
        }
        // Unreadable text leaves saat as it was and restarts nothing. "-0" is accepted as 0, and
        // 1048577 is cut to 1.
        uint32_t n = 0;
        const auto [ende, fehler] = std::from_chars(a, e, n);
        if (a == e || fehler != std::errc() || ende != e) return;
        if (minus && n != 0) return;  // below zero: outside the unsigned range
        saat = n & 0xFFFFFu;
        aktivieren();
    }
}

void NativVHSEchtBasis::aktivieren() {
    tick = 0;
    // Keeps the chroma of the earlier run from smearing into the first new frame.
    chromaAlt = false;
}

void NativVHSEchtBasis::rendern(EffektSchritt& s) {
    ++tick;
    s.durchreichen();
}

// A fresh generator for this frame and key. Each user passes its own k, so the number of draws in
// one place does not shift the values in another.
NativVHSSaat NativVHSEchtBasis::zufall(uint64_t k) const {
    return NativVHSSaat((uint64_t{saat} << 32) ^ k ^ (static_cast<uint64_t>(tick) * 0x9E3779B9ull));
}

// Uniform in [0, 1), since the top 53 bits fill a double's mantissa exactly. The tick is not part
// of it, so a lattice point keeps its value over time.
double NativVHSEchtBasis::hash(int64_t a, int64_t b, uint64_t k) const {
    uint64_t z = (static_cast<uint64_t>(a) * 0xC2B2AE3D27D4EB4Full) ^ (static_cast<uint64_t>(b) * 0x165667B19E3779F9ull) ^
                 (k * 0xD6E8FEB86659FD93ull) ^ (uint64_t{saat} * 0x9E3779B97F4A7C15ull);
    z += 0x9E3779B97F4A7C15ull;
    return static_cast<double>(mischen64(z) >> 11) * 0x1p-53;
}

// Smooth noise from -1 to 1 over position and time: the four surrounding lattice values are
// blended along x, then along t. At x = 2.5 the points 2 and 3 count half each.
double NativVHSEchtBasis::wertZeit(double x, double t, uint64_t k) const {
    const double fx = std::floor(x);
    const double f = glatt(x - fx);
    const auto w = [&](double n) {
        const auto xi = static_cast<int64_t>(fx), ni = static_cast<int64_t>(n);
        return 2.0 * ((1.0 - f) * hash(xi, ni, k) + f * hash(xi + 1, ni, k)) - 1.0;
    };
    const double ft = std::floor(t);
    const double g = glatt(t - ft);
    return (1.0 - g) * w(ft) + g * w(ft + 1.0);
}

// Three records a line: shift and line values, a second record whose [1] raises the dropout rate,
// and an optional streak. Zeros mean no shift, no extra dropouts and no streak.
std::vector<Vier> NativVHSEchtBasis::zeilenStandard() {
    std::vector<Vier> z(static_cast<size_t>(kZeilen) * 3, Vier{});
    for (int l = 0; l < kZeilen; ++l) z[3 * l] = {0, 0, 1, 1};
    return z;
}

// Turns three records a line into four: line values with the shift added, the second record
// unchanged, and two streaks in pixels. The input needs kZeilen * 3 records. Draws happen in line
// order, so an extra draw on one line changes the lines after it.
std::vector<Vier> NativVHSEchtBasis::zeilenFertig(const std::vector<Vier>& zeilen, const Parameter& p,
                                                  int breite) const {
    NativVHSSaat g = zufall(0xB61459FFF80C85C7ull);
    std::vector<Vier> aus(static_cast<size_t>(kZeilen) * 4, Vier{});
    const double t1 = 0.07 * static_cast<double>(tick), t2 = 0.6 * static_cast<double>(tick);
    const float W = static_cast<float>(breite);
    const float ax = p.halbbildVersatz * W, ay = p.zeitbasis * W;
    for (int l = 0; l < kZeilen; ++l) {
        const double langsam = wertZeit(l / 37.0, t1, 1);
        const double schnell = wertZeit(l / 6.0, t2, 2);
        const double j = g.gleich(-1.0, 1.0);
        // Odd and even lines move apart by ax; the rest is slow, fast and per-line jitter. With
        // zeitbasis 0.0012 at width 1920 the jitter stays within 2.304 * 1.25 = 2.88 pixels.
        double S = (l % 2 == 1 ? 0.5 : -0.5) * ax + ay * (0.75 * langsam + 0.35 * schnell + 0.15 * j);
        Vier z0 = zeilen[3 * l];
        const double d = 575.5 - l;
        if (p.kopfumschaltung > 0 && d < 6.912) {
            const double q = 1.0 - d / 6.912;
            S += g.gleich(0.8, 1.2) * (p.kopfumschaltung * W * 0.02) * q * q;
            z0[1] += static_cast<float>(std::min(q * p.kopfumschaltung * 0.6, 1.0));
        }
        z0[0] += static_cast<float>(S);
        aus[4 * l] = z0;
        aus[4 * l + 1] = zeilen[3 * l + 1];
        int striche = 0;
        const auto strich = [&](Vier st) {
            // The table has room for two streaks a line. A given one comes first; a third is
            // dropped, though its numbers have been drawn.
            if (striche < 2) aus[4 * l + 2 + striche] = st;
            ++striche;
        };
        const Vier& v = zeilen[3 * l + 2];
        if (v[2] > 0) strich({v[0] * W, v[1] * W, v[2], 0});
        for (int versuch = 0; versuch < 2; ++versuch) {
            // With 0.0006 and no extra rate, 576 lines at two tries each give about 0.7 dropouts a
            // frame.
            if ((zeilen[3 * l + 1][1] + 1.0) * p.dropouts > g.gleich(0.0, 1.0)) {
                const double uu = g.gleich(0.0, 1.0);
                const double vv = g.gleich(0.15, 1.0);
                strich({static_cast<float>(uu * W), static_cast<float>(vv * p.dropoutLaenge * W + uu * W), 1, 0});
            }
        }
    }
    return aus;
}

// Seeded by saat alone, so the noise tile stays the same over a run; wiedergabe moves it by
// offsets.
std::vector<uint16_t> NativVHSEchtBasis::rauschWerte() const {
    NativVHSSaat g(uint64_t{saat ^ 0xA5A55A5Au});
    std::vector<uint16_t> w(256 * 256 * 4);
    for (auto& x : w) x = halbBits(static_cast<float>(normalWert(g)));
    return w;
}

// Stands in for an absent mask or display, so that each texture slot has something bound.
Textur* NativVHSEchtBasis::leerTextur() {
    if (!leer) {
        leer = Textur::erzeugen({Texturformat::bgra8, 1, 1});
        const uint8_t null[4] = {0, 0, 0, 0};
        if (leer) leer.rohHochladen(null);
    }
    return leer ? &leer : nullptr;
}

Textur* NativVHSEchtBasis::rauschTextur() {
    if (rausch && rauschBA && rauschSaat == saat) return &rausch;
    rausch = Textur::erzeugen({Texturformat::rgba32f, 256, 256});
    rauschBA = Textur::erzeugen({Texturformat::rgba32f, 256, 256});
    if (!rausch || !rauschBA) {
        // Emptying this one makes the next call try again. rauschBA may be read only after a call
        // that succeeded.
        rausch = Textur();
        return nullptr;
    }
    const std::vector<uint16_t> h = rauschWerte();
    std::vector<float> rg(h.size()), ba(h.size());
    for (size_t y = 0; y < 256; ++y)
        for (size_t x = 0; x < 256; ++x) {
            // Each channel is stored beside its right neighbour's value, so one read yields both
            // ends of a blend along the row. Column 255 wraps to column 0.
            const size_t i = (y * 256 + x) * 4, r = (y * 256 + ((x + 1) & 255)) * 4;
            // Exact: the halves as floats, as a half-float texture would return them.
            rg[i] = halbZuFloat(h[i]), rg[i + 1] = halbZuFloat(h[r]);
            rg[i + 2] = halbZuFloat(h[i + 1]), rg[i + 3] = halbZuFloat(h[r + 1]);
            ba[i] = halbZuFloat(h[i + 2]), ba[i + 1] = halbZuFloat(h[r + 2]);
            ba[i + 2] = halbZuFloat(h[i + 3]), ba[i + 3] = halbZuFloat(h[r + 3]);
        }
    rausch.rohHochladen(rg.data());
    rauschBA.rohHochladen(ba.data());
    rauschSaat = saat;
    return &rausch;
}

void NativVHSEchtBasis::wiedergabe(EffektSchritt& s, const Textur& quelle, const Parameter& p,
                                   const std::vector<Vier>* zeilen, const Textur* maske, const Textur* osd,
                                   const Textur* zeilenQuelle) {
    const int W = s.ziel.breite(), H = s.ziel.hoehe();
    // A 1920 x 1080 target with 192 samples gets a chroma texture of 192 x 288.
    const int cw = std::max(std::min(p.chromaProben, W), 4), ch = std::min(std::max(H, 2), 288);
    const bool mitMaske = maske && p.maskenSchritt > 0;
    // Row textures: the source's copy and the chroma, read along their rows only.
    const bool zr = zeilenQuelle && zeilenQuelle->istZeilenfeld() && zeilenQuelle->passt(W, H) && !mitMaske &&
                    NativVHSEcht::zeilenGenau(p, H);
    std::vector<Vier> P = p.puffer(W, H);
    NativVHSSaat g = zufall(0x9BC4690E62A8D927ull);
    const double halb = static_cast<double>(tick) * 0.5;
    // Noise offsets change every second frame and are blended in between: tick 5 gives n = 2 and a
    // share of 0.5. The offset of n + 1 becomes that of n two frames later, so the noise moves on
    // without a jump.
    const auto n = static_cast<int64_t>(std::floor(halb));
    P[0][3] = static_cast<float>(halb - static_cast<double>(n));
    // Noise offsets: the row offsets (y, w; P[9].y) are whole texels, so every noise read
    // lies on a texel row and the playback blends only along the row.
    P[8] = {static_cast<float>(g.gleich(0.0, 256.0)), static_cast<float>(g.unter(256)),
            static_cast<float>(256.0 * hash(n, 0, 7)), std::floor(static_cast<float>(256.0 * hash(n, 1, 7)))};
    P[9] = {static_cast<float>(256.0 * hash(n + 1, 0, 7)), std::floor(static_cast<float>(256.0 * hash(n + 1, 1, 7))),
            0, 0};
    const TexturBeschreibung cb{Texturformat::rg16f, cw, ch, 0, false, zr};
    Textur* a = speicher.textur(zr ? "chromaZA" : "chromaA", cb);
    // Read after each request, because the next one overwrites the flag.
    bool neu = speicher.neuGemacht();
    Textur* b = speicher.textur(zr ? "chromaZB" : "chromaB", cb);
    neu = neu || speicher.neuGemacht();
    Textur* leinwand = speicher.textur("leinwandChroma", cw, ch, Texturformat::r8);
    Textur* rauschen = rauschTextur();
    Textur* leerT = leerTextur();
    if (!a || !b || !leinwand || !rauschen || !leerT) return s.durchreichen();
    // One texture is read as the previous frame while the other is written; the roles swap after
    // the draw.
    Textur* vorige = chromaWechsel ? b : a;
    Textur* naechste = chromaWechsel ? a : b;
    // Smearing needs a previous frame in textures that were not just made, as new ones hold no
    // chroma yet.
    P[7][1] = (p.nachziehen > 0 && chromaAlt && !neu) ? 1.0f : 0.0f;
    P[6][2] = std::bit_cast<float>(0x3B808081u);  // float(1 / 255): the playback's hand-filtered taps
    // The upload copies P, so all its values have to be set by now.
    const Puffer pp = vhsPuffer(P);
    vhsSatzBinden({&pp});
    // Without smear (P[7].y 0) the entry that has no read of the previous frame.
    static const char* const chromaProgramme[2][2] = {{"nvhsE_chromaO", "nvhsE_chroma"},
                                                      {"nvhsE_chromaOZ", "nvhsE_chromaZ"}};
    vhsFlaechig(s, chromaProgramme[zr ? 1 : 0][P[7][1] > 0.5f ? 1 : 0], {&quelle, vorige, naechste}, *leinwand);
    chromaWechsel = !chromaWechsel;
    chromaAlt = true;
    const std::vector<Vier> tabelle = zeilenFertig(zeilen ? *zeilen : zeilenStandard(), p, W);
    // The taps (at most 25) in the x of the block's 32 records.
    std::vector<Vier> gew(32, Vier{});
    const std::vector<float> taps = p.lumaGewichte(W);
    for (size_t i = 0; i < taps.size() && i < gew.size(); ++i) gew[i][0] = taps[i];
    const Puffer zp = vhsPuffer(tabelle);
    const Puffer gp = vhsPuffer(gew);
    // Without echo or mask their reads would add exactly nothing: a program without them.
    // An 8-bit source with seven luma taps: the program that filters them by hand. It
    // applies only on rows read at their centres: not with line doubling, nor with a
    // vertical shift off whole rows, where its checks would only cost.
    const bool echo = p.echo > 0;
    const bool zeilenMitte = !p.halbbild && std::fabs(p.senkrecht - std::round(p.senkrecht)) < 1.0f / 1024;
    const bool acht = quelle.format() == Texturformat::bgra8 && taps.size() == 7 && zeilenMitte;
    static const char* const programme[2][4] = {
        {"nvhsE_wiedergabe", "nvhsE_wiedergabeE", "nvhsE_wiedergabeM", "nvhsE_wiedergabeN"},
        {"nvhsE_wiedergabe8", "nvhsE_wiedergabeE8", "nvhsE_wiedergabeM8", "nvhsE_wiedergabeN8"}};
    // Columns: echo and mask, echo only, mask only, neither.
    const char* programm = programme[acht ? 1 : 0][echo ? (mitMaske ? 0 : 1) : (mitMaske ? 2 : 3)];
    vhsSatzBinden({&pp, &zp, &gp});
    if (zr)  // no echo (zeilenGenau), no mask
        vhsZeichnen(s, "nvhsE_wiedergabeNZ",
                    {&quelle, leerT, leerT, osd ? osd : leerT, rauschen, &rauschBA, zeilenQuelle, naechste}, {});
    else
        vhsZeichnen(s, programm, {&quelle, naechste, maske ? maske : leerT, osd ? osd : leerT, rauschen, &rauschBA},
                    {});
    // The three buffers end with this function, so none may stay bound.
    vhsSatzBinden({nullptr, nullptr, nullptr});
}

int NativVHSEchtRing::anhaengen(EffektSchritt& s, const Textur& quelle, int w, int h, bool zeilen) {
    // Pictures of another size or layout cannot share the ring, so a change empties it.
    if (!bilder.empty() && (!bilder.front().passt(w, h) || bilder.front().istZeilenfeld() != zeilen)) {
        bilder.clear();
        anfang = anzahl = 0;
    }
    if (!leinwand || !leinwand.passt(w, h)) leinwand = Textur::erzeugen({Texturformat::r8, w, h});
    if (!leinwand) {
        Gpuprotokoll::schreibe("VHS: Ringbild kann nicht angelegt werden");
        return -1;
    }
    // While filling, the place after the newest; when full, the oldest. With length 3 and anfang
    // 0, a full ring writes place 0 and the oldest is then place 1.
    const int platz = anzahl < laenge ? (anfang + anzahl) % laenge : anfang;
    while (static_cast<int>(bilder.size()) <= platz) {
        Textur t = Textur::erzeugen({Texturformat::bgra8, w, h, 0, false, zeilen});
        if (!t) {
            Gpuprotokoll::schreibe("VHS: Ringbild kann nicht angelegt werden");
            return -1;  // the ring stays as it was
        }
        bilder.push_back(std::move(t));
    }
    // Counted only once the texture exists, so a failure leaves the order intact.
    if (anzahl < laenge)
        ++anzahl;
    else
        anfang = (anfang + 1) % laenge;
    vhsFlaechig(s, zeilen ? "nvhsE_verkleinernZ" : "nvhsE_verkleinern", {&quelle, &bilder[static_cast<size_t>(platz)]},
                leinwand);
    return platz;
}

size_t NativVHSEchtRing::bytes() const {
    size_t n = 0;
    for (const Textur& t : bilder) n += t.rohGroesse();
    return n;
}

// Binds record i at uniform point i + 1. Unlike the storage buffers, a null entry here clears its
// point, so callers pass one null for each point they used.
void vhsSatzBinden(const std::vector<const Puffer*>& puffer) {
    for (size_t i = 0; i < puffer.size(); ++i)
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(i + 1),
                         puffer[i] && *puffer[i] ? puffer[i]->id() : 0);
}

// Holds every program name that wiedergabe and anhaengen choose from. A new variant in their
// tables needs its entry here as well.
const Shadertext& vhsEchtEintraege() {
    static const Shadertext t{&shader::vhs::nvhsE_chroma, &shader::vhs::nvhsE_chromaO, &shader::vhs::nvhsE_wiedergabe,
                              &shader::vhs::nvhsE_wiedergabeE, &shader::vhs::nvhsE_wiedergabeM,
                              &shader::vhs::nvhsE_wiedergabeN, &shader::vhs::nvhsE_wiedergabe8,
                              &shader::vhs::nvhsE_wiedergabeE8, &shader::vhs::nvhsE_wiedergabeM8,
                              &shader::vhs::nvhsE_wiedergabeN8, &shader::vhs::nvhsE_wiedergabeNZ,
                              &shader::vhs::nvhsE_chromaZ, &shader::vhs::nvhsE_chromaOZ,
                              &shader::vhs::nvhsE_verkleinern, &shader::vhs::nvhsE_verkleinernZ, &shader::vhs::nvhsE_blau,
                              &shader::vhs::nvhsEBS_welle, &shader::vhs::nvhsEUE_misch,
                              &shader::vhs::nvhsEUE_mischZ, &shader::vhs::nvhsECC_fokusH,
                              &shader::vhs::nvhsECC_scharfH, &shader::vhs::nvhsECC_scharfHG,
                              &shader::vhs::nvhsECC_scharfV, &shader::vhs::nvhsECC_fokusV, &shader::vhs::nvhsECC_hell,
                              &shader::vhs::nvhsECC_weich, &shader::vhs::nvhsECC_schmier, &shader::vhs::nvhsECC_ende,
                              &shader::vhs::nvhsECC_endeG, &shader::vhs::nvhsECC_endeGV, &shader::vhs::nvhsECC_endeGZ,
                              &shader::vhs::nvhsECC_endeGVZ};
    return t;
}
