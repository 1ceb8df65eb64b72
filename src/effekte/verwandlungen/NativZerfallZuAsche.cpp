/*
 * Plans the crumbling once on the CPU and replays it on the GPU. `planen` turns a prepared scene
 * into detach times and grain lists, `zusatzVorbereiten` hands them over as a constant object, and
 * `einrichten` uploads them. For a frame, `zeichnenLive` folds the clock into the loop with `tau`,
 * clears the sums, splats the grains, resolves and blurs them, and composes the picture. `ende_`
 * is the switch between these stages: without it nothing is drawn.
 */
#include "NativZerfallZuAsche.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "EffektSchritt.h"
#include "VwZufall.h"
#include "verwandlungen_shader.h"

namespace {

// A field divided by its spread.
VwFeld normiert(VwFeld f) {
    // The small addend keeps a field of spread 0 from being divided by zero.
    const float teiler = f.streuung() + 0.000001f;
    for (float& x : f.d) x /= teiler;
    return f;
}

}  // namespace

// Called here because this class's members are gone by the time the base destructor runs.
NativZerfallZuAsche::~NativZerfallZuAsche() { beenden(); }

const Shadertext& NativZerfallZuAsche::shader() const {
    namespace k = shader::verwandlungen;
    static const Shadertext t{&k::vwa_gauss,   &k::vwa_flaeche, &k::vwa_ausgabe, &k::vwa_live,
                              &k::vwa_szene,   &k::vwa_streuen, &k::vwa_tex,     &k::vwa_bild};
    return t;
}

// All randomness comes from one generator, so the order of the draws is part of the result:
// swapping or merging the loops below would give other grains for the same seed.
NativZerfallZuAsche::Zusatz NativZerfallZuAsche::planen(const VwVorbereitung& v) {
    const int b = v.b;
    const int h = v.h;
    const float bx = static_cast<float>(v.rahmen.x);
    const float bw = static_cast<float>(v.rahmen.b);
    VwZufall z(saat);
    Zusatz plan;
    // 2: coarse and fine noise.
    const VwFeld grob = normiert(VwCV::gauss(z.normalFeld(b, h), std::max(bw / 25.0f, 2.0f)));
    const VwFeld fein = normiert(VwCV::gauss(z.normalFeld(b, h), 1.2f));
    // 3: the right edge of the person goes first, the left edge last.
    plan.abloesen = VwFeld(b, h, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            // q runs from 0 at the right edge of the box to 1 at the left. With bx = 100 and bw =
            // 200, x = 300 gives 0.8 s, x = 200 gives 2.7 s and x = 100 gives 4.6 s; pixels
            // outside the box keep the value of the nearer edge.
            const float q = (bx + bw - static_cast<float>(x)) / std::max(bw, 1.0f);
            const float basis = q >= 1.0f ? 4.6f : 0.8f + 3.8f * std::max(q, 0.0f);
            // The noise can pull a time down, but not below 0.48 s, which is later than the 0.35 s
            // that `zeichnenLive` uses for `reveal`.
            plan.abloesen.at(x, y) = std::max(0.48f, basis + 0.45f * grob.at(x, y) + 0.12f * fein.at(x, y));
        }
    // 4: a grain on every second pixel of the person in each direction.
    std::vector<std::pair<int, int>> orte;
    // A mask of another size is not indexed; the plan then has detach times but no grains.
    if (v.fest.size() == static_cast<std::size_t>(b) * static_cast<std::size_t>(h))
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < b; x += 2)
                if (v.fest[static_cast<std::size_t>(y) * b + x]) orte.emplace_back(x, y);
    const std::size_t n = orte.size();
    // 5: the per-grain values, each drawn in its own pass over all sites.
    const float Z = std::max(bw, 40.0f);
    std::vector<float> jx(n), jy(n), hell(n), dx(n), dy(n), fx(n), fy(n), phx(n), phy(n), wackeln(n), leben(n);
    for (std::size_t i = 0; i < n; ++i) {
        jx[i] = z.gleich(-0.5f, 0.5f);
        jy[i] = z.gleich(-0.5f, 0.5f);
    }
    for (std::size_t i = 0; i < n; ++i) hell[i] = z.gleich(0.55f, 1.25f);
    // Z scales the motion with the person's width, from 40 pixels up: at a width of 200 a grain
    // drifts 70 to 150 pixels left and 10 to 60 up.
    for (std::size_t i = 0; i < n; ++i) dx[i] = -z.gleich(0.35f, 0.75f) * Z;
    for (std::size_t i = 0; i < n; ++i) dy[i] = -z.gleich(0.05f, 0.30f) * Z;
    for (std::size_t i = 0; i < n; ++i) {
        fx[i] = z.gleich(1.5f, 4.0f);
        fy[i] = z.gleich(1.5f, 4.0f);
    }
    const float zweiPi = 2.0f * std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < n; ++i) {
        phx[i] = z.gleich(0.0f, zweiPi);
        phy[i] = z.gleich(0.0f, zweiPi);
    }
    for (std::size_t i = 0; i < n; ++i) wackeln[i] = z.gleich(0.02f, 0.07f) * Z;
    for (std::size_t i = 0; i < n; ++i) leben[i] = z.gleich(0.7f, 1.3f) * 2.4f;
    // 6-7.
    plan.k0.resize(n);
    plan.k1.resize(n);
    plan.k2.resize(n);
    plan.farbe.resize(n);
    float spaetestes = 0.0f;
    float laengstes = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const auto [sx, sy] = orte[i];
        const std::size_t p = static_cast<std::size_t>(sy) * b + sx;
        // The time comes from the site without its jitter, so a grain starts when the pixel it
        // stands for detaches.
        const float zeit = plan.abloesen.d[p];
        plan.k0[i] = {static_cast<float>(sx) + jx[i], static_cast<float>(sy) + jy[i], zeit, leben[i]};
        plan.k1[i] = {dx[i], dy[i], wackeln[i], 0.0f};
        plan.k2[i] = {fx[i], fy[i], phx[i], phy[i]};
        // A red channel of 255 gives 255 x 0.18 + 75.44 = 121.34 before the grain's brightness is
        // applied, a channel of 0 gives 75.44.
        const float cr = v.szene[p * 3], cg = v.szene[p * 3 + 1], cb = v.szene[p * 3 + 2];
        // A warm grey carrying 18 % of the scene's colour.
        plan.farbe[i] = {hell[i] * (cr * 0.18f + 75.44f), hell[i] * (cg * 0.18f + 70.52f),
                         hell[i] * (cb * 0.18f + 65.6f), 0.0f};
        spaetestes = std::max(spaetestes, zeit);
        laengstes = std::max(laengstes, leben[i]);
    }
    // An upper bound, as the latest start and the longest life may belong to different grains.
    // Without grains it is 0, and `tau` then stays at 0.
    plan.ende = static_cast<double>(std::max(0.0f, spaetestes)) + static_cast<double>(laengstes);
    return plan;
}

// The shift by E makes t = 0 the start of the forward run. With E = 8 the period is 19.5: t = 4
// gives 4, t = 8 to 10 gives 8, t = 14 gives 4, t = 18 to 19.5 gives 0.
double NativZerfallZuAsche::tau(double t, double ende) {
    const double E = ende;
    const double P = 2.0 * E + 3.5;
    double m = std::fmod(t - E, P);
    if (m < 0.0) m += P;
    // Adding P to a tiny negative remainder can round to P itself, which belongs to the start of
    // the next period.
    if (m >= P) m = 0.0;
    if (m < 2.0) return E;                  // the end held
    const double m1 = m - 2.0;
    if (m1 < E) return E - m1;              // backwards
    const double m2 = m1 - E;
    if (m2 < 1.5) return 0.0;               // the intact picture held
    return m2 - 1.5;                        // forwards
}

std::shared_ptr<const VwZusatz> NativZerfallZuAsche::zusatzVorbereiten(const VwVorbereitung& v) {
    return std::make_shared<const Zusatz>(planen(v));
}

std::vector<VwVorrat::Art> NativZerfallZuAsche::vorratArten(int b, int h) const {
    std::vector<VwVorrat::Art> arten = VwVerwandlung::vorratArten(b, h);
    // These four must match in format and size what `einrichten` takes from the stock; otherwise
    // the textures are made on the spot there.
    arten.push_back({Texturformat::r32f, b, h});
    for (int i = 0; i < 3; ++i) arten.push_back({Texturformat::rgba32f, b, h});
    return arten;
}

void NativZerfallZuAsche::einrichten(EffektSchritt&, const VwVorbereitung& v) {
    const auto* plan = dynamic_cast<const Zusatz*>(v.zusatz.get());
    if (!plan) return;
    abloesenTex_ = VwGPU::feldTextur(plan->abloesen, &vorrat);
    k0_ = VwGPU::vierListe(plan->k0);
    k1_ = VwGPU::vierListe(plan->k1);
    k2_ = VwGPU::vierListe(plan->k2);
    farbe_ = VwGPU::vierListe(plan->farbe);
    // May be 0: `vierListe` still makes a buffer for an empty list, so the checks for missing
    // buffers pass.
    n_ = static_cast<int>(plan->k0.size());
    ende_ = plan->ende;
    summen_.clear();
    const std::size_t bytes = std::max<std::size_t>(16, 4 * static_cast<std::size_t>(v.b) * static_cast<std::size_t>(v.h));
    for (int i = 0; i < 4; ++i) summen_.push_back(Puffer::erzeugen(bytes));
    for (Textur* t : {&roh_, &zw_, &staub_}) *t = vorrat.nehmen(Texturformat::rgba32f, v.b, v.h);
    // A failure is only reported here; `zeichnenLive` tests the same handles again and declines to
    // draw.
    if (!abloesenTex_ || !k0_ || !k1_ || !k2_ || !farbe_ || !roh_ || !zw_ || !staub_ ||
        std::any_of(summen_.begin(), summen_.end(), [](const Puffer& p) { return !p; }))
        einmalMelden("Texturen oder Puffer fehlen, das eingefrorene Bild bleibt stehen");
}

void NativZerfallZuAsche::zuruecksetzen() {
    ende_.reset();
    abloesenTex_ = Textur();
    k0_ = Puffer();
}

bool NativZerfallZuAsche::zeichnenLive(EffektSchritt& s, double t) {
    if (!ende_) return false;
    const bool summenDa = summen_.size() == 4 && std::all_of(summen_.begin(), summen_.end(), [](const Puffer& p) { return static_cast<bool>(p); });
    if (!v || !abloesenTex_ || !k0_ || !k1_ || !k2_ || !farbe_ || !summenDa || !roh_ || !zw_ || !staub_ || !ergebnis ||
        !szeneTex || !*szeneTex || !hgTex || !maskeTex)
        return false;
    const double zeit = tau(t, *ende_);
    Param p;
    p.groesse = {static_cast<float>(v->b), static_cast<float>(v->h)};
    p.t = static_cast<float>(zeit);
    p.reveal = static_cast<float>(glatt(zeit / 0.35));
    p.n = n_;
    Puffer& puffer = ring.naechster(sizeof(Param));
    if (!puffer || !puffer.neuBeschreiben(&p, sizeof(Param))) return false;
    const int b = v->b;
    const int h = v->h;
    // 1: the sums cleared on the GPU, in order with the passes.
    for (Puffer& summe : summen_) summe.fuellen(0);
    // 2-5.
    if (n_ > 0)
        VwGPU::rechnen(s, "vwa_streuen", {}, {&puffer, &k0_, &k1_, &k2_, &farbe_, &summen_[0], &summen_[1], &summen_[2], &summen_[3]},
                       n_, 1);
    VwGPU::rechnen(s, "vwa_tex", {&roh_}, {&puffer, &summen_[0], &summen_[1], &summen_[2], &summen_[3]}, b, h);
    // `zw_` takes the horizontal pass, `staub_` the finished dust.
    VwGPU::vwGauss(s, px(), roh_, zw_, staub_, 1.0f);
    return VwGPU::rechnen(s, "vwa_bild", {szeneTex.get(), &hgTex, &maskeTex, &abloesenTex_, &staub_, &ergebnis}, {&puffer},
                          b, h);
}
