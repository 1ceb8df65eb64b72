#pragma once
// The CPU side of the fluid simulation: the GPU buffers of one prepared
// scene, the encoding of one run up to a target time followed by a snapshot
// of every particle, and the two snapshots built on the CPU (the start and
// everything drained into the puddle). A run is one work group, in as many
// dispatches as llvmpipe's loop budget asks for; the state in `zustand`,
// `teilchen` and `lebt` carries the simulation from one run to the next, so
// runs are encoded in increasing target time.
//
// Runs go into the command stream of the pass they are given: the frame's,
// or a job of the GPU's second queue (`schlange`) when the caller runs the
// simulation beside the frames. Snapshots are read back after that work has
// completed.
//
// Threads: one run at a time, on the render thread or in a job of
// `schlange`; the caller keeps at most one run in flight and reads
// `simZeit` only while none is (the hand-over goes through its lock).
// `VwfEintrag::kopfLesen` runs in a completion handler, under the owning
// effect's lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "Puffer.h"
#include "VwSimStart.h"

class EffektSchritt;
class Nebenschlange;

// The material constants of one fluid art.
struct VwStoff {
    float dragBase = 0.0f;      // damping per second while molten
    float dragSolid = 0.0f;     // extra damping weighted by (1 - soft)^2
    float picBase = 0.0f;       // PIC share while molten
    float picSolid = 0.0f;      // extra PIC share weighted by (1 - soft)
    float spannung = 0.0f;      // surface tension
    float abflussBasis = 0.0f;  // drain rate per second
    float abflussHoehe = 0.0f;  // extra drain rate per unit of column fill
    double meltStart = 0.0;     // seconds before melting begins
    double meltRamp = 0.0;      // seconds of the ramp from solid to molten
};

// The record of both simulation kernels (buffer 1), 80 bytes.
struct VwfSimParam {
    std::int32_t gw = 0, gh = 0, boden = 0, n = 0;
    float g = 0.0f, sx = 0.0f, sy = 0.0f;
    float meltStart = 0.0f, meltRamp = 0.0f;
    float dragBase = 0.0f, dragSolid = 0.0f, picBase = 0.0f, picSolid = 0.0f, spannung = 0.0f;
    float abflussBasis = 0.0f, abflussHoehe = 0.0f;
    float ziel = 0.0f;
    float maxDt = 0.0f;
    std::int32_t maxSchritte = 0;
    std::int32_t saat = 0;
};
static_assert(sizeof(VwfSimParam) == 80);

// The state kept between runs (the `zustand` buffer), 32 bytes.
struct VwfSimZustand {
    float zeit = 0.0f;
    float poolAnzahl = 0.0f;
    float poolXSumme = 0.0f;
    float zufluss = 0.0f;
    std::int32_t lebend = 0;
    std::int32_t schritt = 0;  // active sub-steps so far (also seeds the drain hash)
    std::int32_t r1 = 0;       // conjugate-gradient iterations so far
    std::int32_t r2 = 0;
};
static_assert(sizeof(VwfSimZustand) == 32);

// One snapshot: (8 + 2 max(n, 1)) floats: time, drained count, their x sum,
// inflow, alive count, three unused, then x (-1 when drained) and y of
// every particle.
class VwfEintrag {
public:
    Puffer puffer;
    double zeit = 0.0;
    int lebend = 0;
    bool fertig = false;

    // Reads time and alive count from the buffer (after the GPU wrote it).
    void kopfLesen();
};

class VwfSimulation {
public:
    static constexpr float maxDt = 0.022222222f;  // 1/45 s
    static constexpr int kMaxSchritteJeLauf = 48;
    static constexpr int saat = 7;
    // Largest grid the kernel takes: 88 cells for each of its 128 threads
    // (every working size fits: at most 171 x 64 cells).
    static constexpr int kMaxZellen = 88 * 128;
    // Grids up to this many cells keep the solver's search direction in
    // shared memory (`vwf_sim`); larger ones in a plane (`vwf_simGross`).
    static constexpr int kGeteiltZellen = 7680;
    // Takes `vwf_simGross` whatever the grid (tests: both give the same bytes).
    bool dImPuffer = false;
    // Sub-steps per dispatch instead of the estimate when above 0 (tests: the
    // pieces give the same bytes).
    int stueckSchritte = 0;

    VwfSimulation(const VwSimStart& start, const VwStoff& stoff);

    // False when one of the buffers could not be made or the grid exceeds
    // `kMaxZellen`: the simulation cannot run.
    bool bereit() const { return bereit_; }

    VwfSimParam param(double ziel, int maxSchritte) const;
    // llvmpipe gives every thread batch of a dispatch one budget of 65535
    // loop passes, shared by all loops of the shader; once it is spent every
    // loop stops after one pass, so a long run in one dispatch would end part
    // way and its threads fall out of step. A run therefore goes in several
    // dispatches of at most this many active sub-steps (estimated from the
    // grid with room to spare).
    static constexpr long long kSchleifenBudget = 60000;
    int schritteJeDispatch() const;
    // Dispatches of a run up to `ziel` from where the GPU stands.
    int dispatches(double ziel) const;
    // One run up to `ziel` (at most 48 active sub-steps) and a snapshot of it,
    // issued into the pass's command stream; the entry is not yet `fertig`.
    // Fewer sub-steps when it needs more than `dispatches` plans for (speed
    // limit): the next run goes on from where it ended.
    std::shared_ptr<VwfEintrag> kodieren(EffektSchritt& s, double ziel);
    // The starting state, built on the CPU.
    std::shared_ptr<VwfEintrag> anfang() const;
    // Every particle drained into the puddle, built on the CPU.
    std::shared_ptr<VwfEintrag> pfuetze() const;

    // The snapshot floats of the two CPU snapshots.
    static std::vector<float> anfangsWerte(const VwSimStart& start);
    static std::vector<float> pfuetzenWerte(const VwSimStart& start);
    // The state as the GPU holds it now (waits for the GPU); for tests.
    VwfSimZustand zustandLesen() const;

    const VwSimStart start;
    const VwStoff stoff;
    const int n;
    double simZeit = 0.0;
    // The simulation's own queue (the GPU's second queue); none: runs go
    // into the frame's stream.
    Nebenschlange* schlange = nullptr;
    // GU = gh (gw + 1) horizontal faces, GV = (gh + 1) gw vertical faces, G = gw gh cells.
    const int G, GU, GV;

    Puffer parameter;  // the record of the current run
    Puffer zustand, teilchen, lebt, herkunft;
    // Scatter sums and weights of both face kinds, as fixed-point integers in
    // one buffer: su (GU), wu (GU), sv (GV), wv (GV).
    Puffer streu;
    Puffer u, v, u0, v0;
    // Particle counts per cell (G) followed by those per column (gw).
    Puffer zaehl;
    // Sixteen planes of G floats.
    Puffer gitter;
    Puffer bits;

private:
    // The GPU's time after the runs issued so far, had none been shortened.
    double gpuZeit_ = 0.0;
    // Where the next run starts on the GPU: nothing moves before the melt.
    double gpuAb() const;
    static std::shared_ptr<VwfEintrag> ausWerten(const std::vector<float>& werte, int lebend);
    bool bereit_ = false;
};
