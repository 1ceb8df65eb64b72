#include "VwfSimulation.h"

#include <algorithm>
#include <cmath>

#include "EffektSchritt.h"
#include "VwGPU.h"

namespace {

Puffer mindestens(std::size_t bytes) { return Puffer::erzeugen(std::max<std::size_t>(16, bytes)); }

std::size_t schnappGroesse(int n) { return 8 + 2 * static_cast<std::size_t>(std::max(n, 1)); }

}  // namespace

void VwfEintrag::kopfLesen() {
    float kopf[8] = {};
    if (puffer && puffer.lesen(kopf, sizeof kopf)) {
        zeit = static_cast<double>(kopf[0]);
        lebend = static_cast<int>(kopf[4]);
    }
    fertig = true;
}

VwfSimulation::VwfSimulation(const VwSimStart& s, const VwStoff& st)
    : start(s), stoff(st), n(static_cast<int>(s.teilchen.size())), G(s.gw * s.gh), GU(s.gh * (s.gw + 1)),
      GV((s.gh + 1) * s.gw) {
    const std::size_t nn = static_cast<std::size_t>(n);
    parameter = mindestens(sizeof(VwfSimParam));
    VwfSimZustand z;
    z.lebend = n;
    zustand = mindestens(sizeof z);
    if (zustand) zustand.schreiben(&z, sizeof z);
    teilchen = mindestens(nn * 16);
    if (teilchen && n) teilchen.schreiben(start.teilchen.data(), nn * 16);
    lebt = mindestens(nn * 4);
    if (lebt && n) lebt.fuellen(1);
    herkunft = mindestens(nn * 8);
    if (herkunft && n) herkunft.schreiben(start.herkunft.data(), nn * 8);
    streu = mindestens(4 * (2 * static_cast<std::size_t>(GU) + 2 * static_cast<std::size_t>(GV)));
    u = mindestens(4 * static_cast<std::size_t>(GU));
    v = mindestens(4 * static_cast<std::size_t>(GV));
    u0 = mindestens(4 * static_cast<std::size_t>(GU));
    v0 = mindestens(4 * static_cast<std::size_t>(GV));
    zaehl = mindestens(4 * (static_cast<std::size_t>(G) + static_cast<std::size_t>(start.gw)));
    gitter = mindestens(4 * 16 * static_cast<std::size_t>(G));  // zero-filled
    bits = mindestens(4 * static_cast<std::size_t>(G));
    bereit_ = G <= kMaxZellen && parameter && zustand && teilchen && lebt && herkunft && streu && u && v && u0 && v0 &&
              zaehl && gitter && bits;
}

VwfSimParam VwfSimulation::param(double ziel, int maxSchritte) const {
    VwfSimParam p;
    p.gw = start.gw;
    p.gh = start.gh;
    p.boden = start.boden;
    p.n = n;
    p.g = start.g;
    p.sx = start.sx;
    p.sy = start.sy;
    p.meltStart = static_cast<float>(stoff.meltStart);
    p.meltRamp = static_cast<float>(stoff.meltRamp);
    p.dragBase = stoff.dragBase;
    p.dragSolid = stoff.dragSolid;
    p.picBase = stoff.picBase;
    p.picSolid = stoff.picSolid;
    p.spannung = stoff.spannung;
    p.abflussBasis = stoff.abflussBasis;
    p.abflussHoehe = stoff.abflussHoehe;
    p.ziel = static_cast<float>(ziel);
    p.maxDt = maxDt;
    p.maxSchritte = maxSchritte;
    p.saat = saat;
    return p;
}

int VwfSimulation::schritteJeDispatch() const {
    if (stueckSchritte > 0) return std::min(stueckSchritte, kMaxSchritteJeLauf);
    const auto teile = [](long long zahl) { return (std::max(zahl, 0LL) + 127) / 128; };
    const long long k = teile(G), kn = teile(n);
    // The blur's pieces of rows and of columns (vwf_simrumpf.glsl): a loop
    // over each piece's cells and one more pass each.
    const long long gw = std::max(start.gw, 1), gh = std::max(start.gh, 1);
    const long long stueckeZ = std::max(1LL, 128 / gh), stueckeS = std::max(1LL, 128 / gw);
    const long long blur = teile(gh * stueckeZ) * ((gw + stueckeZ - 1) / stueckeZ + 2) + 1 +
                           teile(gw * stueckeS) * ((gh + stueckeS - 1) / stueckeS + 2) + 1;
    // The thread batch with the most passes: the solver at its 60 iterations
    // (three loops over the cells, two group sums of 32; its loops visit the
    // fluid cells alone, at most all), the blur, every other loop of a
    // sub-step at its length, with room to spare.
    const long long jeSchritt = 60 * (3 * k + 2 * 33 + 2) + 25 * k + blur + teile(2LL * GU + 2LL * GV) +
                                teile(G + start.gw) + 3 * kn + 2 * teile(GU) + 2 * teile(GV) + 16;
    const long long fest = kn + 64;
    return static_cast<int>(
        std::clamp((kSchleifenBudget - fest) / jeSchritt, 1LL, static_cast<long long>(kMaxSchritteJeLauf)));
}

double VwfSimulation::gpuAb() const {
    return std::max(gpuZeit_, static_cast<double>(static_cast<float>(stoff.meltStart)));
}

int VwfSimulation::dispatches(double ziel) const {
    // Active sub-steps the run needs at full length from where the GPU
    // stands (two more for the speed limit), at most 48 in all.
    const double ab = gpuAb();
    const int noetig = ziel > ab ? static_cast<int>(std::ceil((ziel - ab) / maxDt)) : 0;
    const int m = schritteJeDispatch();
    return (std::min(kMaxSchritteJeLauf, noetig + 2) + m - 1) / m;
}

std::shared_ptr<VwfEintrag> VwfSimulation::kodieren(EffektSchritt& s, double ziel) {
    // The run in dispatches of at most `schritteJeDispatch` active sub-steps
    // (see there); the state carries over, so the pieces give the same
    // numbers as one dispatch would.
    const int m = schritteJeDispatch();
    const int teile = dispatches(ziel);
    bool mitParam = true;
    for (int t = 0; t < teile && mitParam; ++t) {
        const VwfSimParam p = param(ziel, std::min(m, kMaxSchritteJeLauf - t * m));
        // A fresh store per dispatch (orphaning): one issued earlier keeps its record.
        mitParam = parameter && parameter.neuBeschreiben(&p, sizeof p);
        if (n > 0 && bereit_ && mitParam)
            VwGPU::rechnen(s, G <= kGeteiltZellen && !dImPuffer ? "vwf_sim" : "vwf_simGross", {},
                           {&parameter, &zustand, &teilchen, &lebt, &streu, &u, &v, &u0, &v0, &zaehl, &gitter, &bits},
                           1, 1);
    }
    // Where the GPU stands after the run if no sub-step was shortened: a run
    // cut at 48 active sub-steps leaves the rest to the next.
    const double ab = gpuAb();
    if (n > 0 && bereit_ && mitParam)
        gpuZeit_ = ziel <= ab ? std::max(gpuZeit_, ziel)
                              : std::min(ziel, ab + kMaxSchritteJeLauf * static_cast<double>(maxDt));
    auto e = std::make_shared<VwfEintrag>();
    e->puffer = Puffer::erzeugen(4 * schnappGroesse(n));
    e->zeit = ziel;
    e->lebend = n;
    if (n >= 1 && bereit_ && mitParam && e->puffer)
        VwGPU::rechnen(s, "vwf_merken", {}, {&parameter, &zustand, &teilchen, &lebt, &e->puffer}, n, 1);
    simZeit = ziel;
    return e;
}

std::vector<float> VwfSimulation::anfangsWerte(const VwSimStart& start) {
    const int n = static_cast<int>(start.teilchen.size());
    std::vector<float> w(schnappGroesse(n), 0.0f);
    w[4] = static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        w[8 + 2 * static_cast<std::size_t>(i)] = start.teilchen[i][0];
        w[9 + 2 * static_cast<std::size_t>(i)] = start.teilchen[i][1];
    }
    return w;
}

std::vector<float> VwfSimulation::pfuetzenWerte(const VwSimStart& start) {
    const int n = static_cast<int>(start.teilchen.size());
    std::vector<float> w(schnappGroesse(n), -1.0f);
    w[0] = 0.0f;
    w[1] = static_cast<float>(n);
    w[2] = start.xSumme;
    for (int i = 3; i < 8; ++i) w[i] = 0.0f;
    return w;
}

std::shared_ptr<VwfEintrag> VwfSimulation::ausWerten(const std::vector<float>& werte, int lebend) {
    auto e = std::make_shared<VwfEintrag>();
    e->puffer = Puffer::erzeugen(werte.size() * 4);
    if (e->puffer) e->puffer.schreiben(werte.data(), werte.size() * 4);
    e->zeit = 0.0;
    e->lebend = lebend;
    e->fertig = true;
    return e;
}

std::shared_ptr<VwfEintrag> VwfSimulation::anfang() const { return ausWerten(anfangsWerte(start), n); }

std::shared_ptr<VwfEintrag> VwfSimulation::pfuetze() const { return ausWerten(pfuetzenWerte(start), 0); }

VwfSimZustand VwfSimulation::zustandLesen() const {
    VwfSimZustand z;
    if (zustand) zustand.lesen(&z, sizeof z);
    return z;
}
