// The whole fluid run in one work group (vwf_sim keeps the search direction
// in shared memory, vwf_simGross, for grids above 7680 cells, in buffer 11). Sub-steps of at most maxDt
// until the target time: particles to a staggered grid, gravity, surface
// tension and damping, a pressure solve by preconditioned conjugate
// gradients, the FLIP/PIC update with a midpoint move, and the drain into the
// floor puddle. Phases are separated by barriers; every thread runs the same
// loop on identical copies of the scalars, so the control flow stays uniform.
//
// Buffers: record 1, state 2, particles 3, alive flags 4, scatter sums 5
// (su, wu, sv, wv as fixed-point integers: integer atomics add to the same
// total in any order), U 6, V 7, U0 8, V0 9, counts 10 (cells, then
// columns), planes 11 (16 of G floats), cell flags 12.
#include "vwf_simkopf.glsl"

// The group's size is fixed here: a CPU driver runs one group on one thread
// and pays for every barrier per 8-wide batch of threads, so fewer threads
// with more cells each are faster there; the results do not depend on it.
#define VWF_NT 128
layout(local_size_x = VWF_NT) in;

layout(std430, binding = 5) buffer Streu { int streu[]; };
layout(std430, binding = 6) buffer GU { float U[]; };
layout(std430, binding = 7) buffer GV { float V[]; };
layout(std430, binding = 8) buffer GU0 { float U0[]; };
layout(std430, binding = 9) buffer GV0 { float V0[]; };
layout(std430, binding = 10) buffer Zaehl { int zaehl[]; };
layout(std430, binding = 11) buffer Gitter { float gitter[]; };
layout(std430, binding = 12) buffer Bits { int bits[]; };

const float vwfSumEins = 256.0;      // fixed point of weight x velocity
const float vwfGewEins = 65536.0;    // fixed point of weights
const int vwfDMax = 7680;            // search direction in shared memory up to this many cells
const int VWF_K = 88;                // cells per thread at most: grids up to 88 x 128 cells

#if VWF_D_GETEILT
shared float dS[vwfDMax];
#endif
// Per-thread partial values of a reduction (two sums, one maximum) and the
// sums of each 32 threads.
shared float redS[3 * VWF_NT];
shared vec4 teil32[(VWF_NT + 31) / 32];

const int PL_DICHTE = 0, PL_TEMP = 1, PL_GX = 2, PL_GY = 3, PL_NX = 4, PL_NY = 5, PL_FX = 6, PL_FY = 7,
          PL_DRUCK = 8, PL_R = 9, PL_D = 11, PL_Q = 12;

int tid;
int G, GUn, GVn;

float pl(int p, int i) { return gitter[p * G + i]; }
void plSetzen(int p, int i, float w) { gitter[p * G + i] = w; }

// One variant per place: a CPU driver would run both sides of a choice.
#if VWF_D_GETEILT
float dLesen(int i) { return dS[min(i, vwfDMax - 1)]; }
void dSetzen(int i, float w) { dS[min(i, vwfDMax - 1)] = w; }
#else
float dLesen(int i) { return gitter[PL_D * G + i]; }
void dSetzen(int i, float w) { gitter[PL_D * G + i] = w; }
#endif

void sperre() {
    memoryBarrierBuffer();
    memoryBarrierShared();
    barrier();
}

// Sums (x, y) and the maximum (w) over the group (z is not kept): every
// thread leaves its partial value, groups of 32 are summed in order, then
// every thread adds the group results in order (the same numbers in every
// thread). `mitY` and `mitMax` leave out the parts a caller does not read.
// The group sums run as a loop whose length is zero outside the first
// threads: a CPU driver runs a loop only while some thread of a batch is in
// it, whereas it runs an `if` for every batch. Those passes count against
// llvmpipe's loop budget of a dispatch (VwfSimulation::schritteJeDispatch).
vec4 reduzieren(vec4 wert, const bool mitY, const bool mitMax) {
    redS[tid] = wert.x;
    if (mitY) redS[VWF_NT + tid] = wert.y;
    if (mitMax) redS[2 * VWF_NT + tid] = wert.w;
    sperre();
    int gruppen = (VWF_NT + 31) / 32;
    int bis = tid < gruppen ? 32 : 0;
    vec4 s = vec4(0.0);
    for (int k = 0; k < bis; ++k) {
        int j = tid * 32 + k;
        if (j < VWF_NT) {
            s.x += redS[j];
            if (mitY) s.y += redS[VWF_NT + j];
            if (mitMax) s.w = max(s.w, redS[2 * VWF_NT + j]);
        }
    }
    if (tid < gruppen) teil32[tid] = s;
    sperre();
    s = vec4(0.0);
    for (int k = 0; k < gruppen; ++k) {
        s.x += teil32[k].x;
        if (mitY) s.y += teil32[k].y;
        if (mitMax) s.w = max(s.w, teil32[k].w);
    }
    return s;
}

// Bilinear corners of point q on a W x H grid (clamped like the scatter).
void ecken(vec2 q, int W, int H, out ivec2 i0, out vec2 f) {
    q = clamp(q, vec2(0.0), vec2(float(W) - 1.001, float(H) - 1.001));
    i0 = ivec2(q);
    f = q - vec2(i0);
}

float uBei(vec2 q, bool alt) {
    ivec2 i0; vec2 f;
    ecken(q, P.gw + 1, P.gh, i0, f);
    int W = P.gw + 1;
    int k = i0.y * W + i0.x;
    float a = alt ? U0[k] : U[k], b = alt ? U0[k + 1] : U[k + 1];
    float c = alt ? U0[k + W] : U[k + W], d = alt ? U0[k + W + 1] : U[k + W + 1];
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

float vBei(vec2 q, bool alt) {
    ivec2 i0; vec2 f;
    ecken(q, P.gw, P.gh + 1, i0, f);
    int W = P.gw;
    int k = i0.y * W + i0.x;
    float a = alt ? V0[k] : V[k], b = alt ? V0[k + 1] : V[k + 1];
    float c = alt ? V0[k + W] : V[k + W], d = alt ? V0[k + W + 1] : V[k + W + 1];
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void streuen(int basisS, int basisW, vec2 q, int W, int H, float wert) {
    ivec2 i0; vec2 f;
    ecken(q, W, H, i0, f);
    float w[4] = float[4]((1.0 - f.x) * (1.0 - f.y), f.x * (1.0 - f.y), (1.0 - f.x) * f.y, f.x * f.y);
    int k[4] = int[4](i0.y * W + i0.x, i0.y * W + i0.x + 1, (i0.y + 1) * W + i0.x, (i0.y + 1) * W + i0.x + 1);
    float v = clamp(wert, -20000.0, 20000.0);
    for (int j = 0; j < 4; ++j) {
        atomicAdd(streu[basisS + k[j]], int(rundeWeg(w[j] * v * vwfSumEins)));
        atomicAdd(streu[basisW + k[j]], int(rundeWeg(w[j] * vwfGewEins)));
    }
}

// vwSpiegel101 for the blur's taps, at most 4 outside 0 ... n - 1: four
// reflections always reach the inside there, written out because a CPU
// driver runs every loop at least once per tap.
int spiegeln(int i, int n) { return i < 0 ? -i : (i >= n ? 2 * n - 2 - i : i); }
int spiegelNah(int i, int n) {
    i = spiegeln(spiegeln(spiegeln(spiegeln(i, n), n), n), n);
    return n <= 1 ? 0 : clamp(i, 0, n - 1);
}

// The blur's sum over nine taps, in the order of the taps.
float gauss9(float gk[9], float w0, float w1, float w2, float w3, float w4, float w5, float w6, float w7, float w8) {
    float s = 0.0;
    s += gk[0] * w0;
    s += gk[1] * w1;
    s += gk[2] * w2;
    s += gk[3] * w3;
    s += gk[4] * w4;
    s += gk[5] * w5;
    s += gk[6] * w6;
    s += gk[7] * w7;
    s += gk[8] * w8;
    return s;
}

// The blur along lines: plane `von` into plane `nach`, `linien` lines of
// `laenge` cells, cell k of line l at l * quer + k * laengs (rows: 1 along,
// gw across; columns the other way round). A thread runs along a piece of a
// line with the nine taps in a sliding window: each cell sums the same taps
// in the same order, with one read a cell instead of nine.
void glaetten(float gk[9], int von, int nach, int linien, int laenge, int laengs, int quer) {
    int stuecke = max(1, VWF_NT / linien), stueck = (laenge + stuecke - 1) / stuecke;
    for (int st = tid; st < linien * stuecke; st += VWF_NT) {
        int basis = (st / stuecke) * quer, a = (st % stuecke) * stueck, e = min(a + stueck, laenge);
        float w0 = pl(von, basis + spiegelNah(a - 4, laenge) * laengs),
              w1 = pl(von, basis + spiegelNah(a - 3, laenge) * laengs),
              w2 = pl(von, basis + spiegelNah(a - 2, laenge) * laengs),
              w3 = pl(von, basis + spiegelNah(a - 1, laenge) * laengs),
              w4 = pl(von, basis + spiegelNah(a, laenge) * laengs),
              w5 = pl(von, basis + spiegelNah(a + 1, laenge) * laengs),
              w6 = pl(von, basis + spiegelNah(a + 2, laenge) * laengs),
              w7 = pl(von, basis + spiegelNah(a + 3, laenge) * laengs);
        for (int k = a; k < e; ++k) {
            float w8 = pl(von, basis + spiegelNah(k + 4, laenge) * laengs);
            plSetzen(nach, basis + k * laengs, gauss9(gk, w0, w1, w2, w3, w4, w5, w6, w7, w8));
            w0 = w1; w1 = w2; w2 = w3; w3 = w4; w4 = w5; w5 = w6; w6 = w7; w7 = w8;
        }
    }
}

bool fluessig(int i) { return (bits[i] & 1) != 0; }

// A x for fluid cell i (flags b, diagonal, own pressure x) at the last
// pressure: diagonal x own value minus each fluid neighbour's.
float aMal(int b, float diag, float x, int i) {
    float s = diag * x;
    if ((b & 2) != 0) s -= pl(PL_DRUCK, i - 1);
    if ((b & 4) != 0) s -= pl(PL_DRUCK, i + 1);
    if ((b & 8) != 0) s -= pl(PL_DRUCK, i - P.gw);
    if ((b & 16) != 0) s -= pl(PL_DRUCK, i + P.gw);
    return s;
}

// numpy-style gradient of plane p at cell (c, j): central inside, one-sided
// at the edges. The five values are read once, whichever formula applies: a
// CPU driver would run the reads of every side of the choice.
vec2 gradient(int p, int c, int j) {
    int gw = P.gw, gh = P.gh;
    int i = j * gw + c;
    float m = pl(p, i);
    float l = pl(p, c != 0 ? i - 1 : i), r = pl(p, c == 0 || c != gw - 1 ? i + 1 : i);
    float o = pl(p, j != 0 ? i - gw : i), u = pl(p, j == 0 || j != gh - 1 ? i + gw : i);
    float gx = c == 0 ? r - m : (c == gw - 1 ? m - l : 0.5 * (r - l));
    float gy = j == 0 ? u - m : (j == gh - 1 ? m - o : 0.5 * (u - o));
    return vec2(gx, gy);
}

void main() {
    tid = int(gl_LocalInvocationIndex);
    int gw = P.gw, gh = P.gh, boden = P.boden, n = P.n;
    G = gw * gh;
    GUn = gh * (gw + 1);
    GVn = (gh + 1) * gw;
    int sU = 0, wU = GUn, sV = 2 * GUn, wV = 2 * GUn + GVn;

    float zeit = Z.zeit, poolAnzahl = Z.poolAnzahl, poolXSumme = Z.poolXSumme, zufluss = Z.zufluss;
    int lebend = Z.lebend, schritt = Z.schritt, r1 = Z.r1;

    float tempoT = 0.0;
    for (int i = tid; i < n; i += VWF_NT)
        if (lebt[i] != 0) tempoT = max(tempoT, max(abs(teilchen[i].z), abs(teilchen[i].w)));
    float tempo = reduzieren(vec4(0.0, 0.0, 0.0, tempoT), false, true).w;

    // Gaussian of sigma 1 over 9 taps.
    float gk[9];
    float gs = 0.0;
    for (int q = -4; q <= 4; ++q) {
        gk[q + 4] = exp(-float(q * q) / 2.0);
        gs += gk[q + 4];
    }
    for (int q = 0; q < 9; ++q) gk[q] /= gs;

    int aktiv = 0;
    for (int runde = 0; runde < 200000 && aktiv < P.maxSchritte; ++runde) {
        if (zeit >= P.ziel - 0.000001) break;
        float dt = min(min(P.maxDt, P.ziel - zeit), 1.2 / max(tempo, 0.001));
        zeit += dt;
        float soft = vwGlatt((zeit - P.meltStart) / P.meltRamp);
        if (soft <= 0.0 || lebend <= 0) continue;
        schritt += 1;
        aktiv += 1;

        // 5: particles to the grid.
        for (int i = tid; i < 2 * GUn + 2 * GVn; i += VWF_NT) streu[i] = 0;
        for (int i = tid; i < G + gw; i += VWF_NT) zaehl[i] = 0;
        sperre();
        for (int i = tid; i < n; i += VWF_NT) {
            if (lebt[i] == 0) continue;
            vec4 t = teilchen[i];
            streuen(sU, wU, vec2(t.x, t.y - 0.5), gw + 1, gh, t.z);
            streuen(sV, wV, vec2(t.x - 0.5, t.y), gw, gh + 1, t.w);
            int c = clamp(int(t.x), 0, gw - 1), j = clamp(int(t.y), 0, gh - 1);
            atomicAdd(zaehl[j * gw + c], 1);
        }
        sperre();
        // 6.
        for (int i = tid; i < GUn; i += VWF_NT) {
            float w = float(streu[wU + i]) / vwfGewEins;
            float u = w > 0.000001 ? (float(streu[sU + i]) / vwfSumEins) / w : 0.0;
            U[i] = u;
            U0[i] = u;
        }
        for (int i = tid; i < GVn; i += VWF_NT) {
            float w = float(streu[wV + i]) / vwfGewEins;
            float v = w > 0.000001 ? (float(streu[sV + i]) / vwfSumEins) / w : 0.0;
            V[i] = v;
            V0[i] = v;
        }
        // 7: flags and raw density.
        for (int i = tid; i < G; i += VWF_NT) {
            int c = i % gw, j = i / gw;
            int b = 0;
            if (zaehl[i] > 0) {
                b = 1;
                if (c > 0 && zaehl[i - 1] > 0) b |= 2;
                if (c < gw - 1 && zaehl[i + 1] > 0) b |= 4;
                if (j > 0 && zaehl[i - gw] > 0) b |= 8;
                if (j < gh - 1 && zaehl[i + gw] > 0) b |= 16;
            }
            bits[i] = b;
            plSetzen(PL_DICHTE, i, clamp(float(zaehl[i]) / 4.0, 0.0, 1.0));
        }
        sperre();
        // 8: density blur, rows then columns.
        glaetten(gk, PL_DICHTE, PL_TEMP, gh, gw, 1, gw);
        sperre();
        glaetten(gk, PL_TEMP, PL_DICHTE, gw, gh, gw, 1);
        sperre();
        // 9: gradient and normal.
        for (int i = tid; i < G; i += VWF_NT) {
            vec2 gr = gradient(PL_DICHTE, i % gw, i / gw);
            float norm = sqrt(gr.x * gr.x + gr.y * gr.y) + 0.001;
            plSetzen(PL_GX, i, gr.x);
            plSetzen(PL_GY, i, gr.y);
            plSetzen(PL_NX, i, gr.x / norm);
            plSetzen(PL_NY, i, gr.y / norm);
        }
        sperre();
        // 10: curvature and surface-tension force.
        for (int i = tid; i < G; i += VWF_NT) {
            int c = i % gw, j = i / gw;
            float kappa = -(gradient(PL_NX, c, j).x + gradient(PL_NY, c, j).y);
            plSetzen(PL_FX, i, P.spannung * kappa * pl(PL_GX, i));
            plSetzen(PL_FY, i, P.spannung * kappa * pl(PL_GY, i));
        }
        sperre();
        // 11: forces and damping on the faces.
        float hart = 1.0 - soft;
        float daempfung = exp(-(P.dragBase + P.dragSolid * hart * hart) * dt);
        for (int i = tid; i < GUn; i += VWF_NT) {
            int c = i % (gw + 1), j = i / (gw + 1);
            if (c == 0 || c == gw) {
                U[i] = 0.0;
            } else {
                float u = U[i] + dt * 0.5 * (pl(PL_FX, j * gw + c - 1) + pl(PL_FX, j * gw + c));
                U[i] = u * daempfung;
            }
        }
        for (int i = tid; i < GVn; i += VWF_NT) {
            int c = i % gw, j = i / gw;
            if (j == 0 || j >= gh || j >= boden) {
                V[i] = 0.0;
            } else {
                float v = V[i];
                if (fluessig((j - 1) * gw + c) || fluessig(j * gw + c)) v += P.g * dt;
                v += dt * 0.5 * (pl(PL_FY, (j - 1) * gw + c) + pl(PL_FY, j * gw + c));
                V[i] = v * daempfung;
            }
        }
        sperre();
        // 13: conjugate gradients (Jacobi preconditioner). Each thread keeps
        // its own fluid cells' vectors in private arrays (of the cells tid + k NT,
        // in order of k); only the search direction, read by the neighbours,
        // is shared. The solver's loops visit fluid cells alone: every other
        // cell adds an exact zero to each sum, which leaves a sum as it is, so
        // the results are those of a pass over all cells at a fraction of the
        // cost. A cell's flags, its diagonal (a whole number of at most 4) and
        // its index share one entry: every private read costs a CPU driver
        // one load per thread.
        int K = (G + VWF_NT - 1) / VWF_NT;
        float cx[VWF_K], cr[VWF_K], cq[VWF_K];
        int cbits[VWF_K];
        float bnT = 0.0;
        int KF = 0;
        for (int k = 0; k < K; ++k) {
            int i = min(tid + k * VWF_NT, G - 1);
            int bj = bits[i];
            bool eigen = tid + k * VWF_NT < G;
            if (eigen && (bj & 1) != 0) {
                // 12: the pressure system of a fluid cell, warm-started from
                // the last pressure.
                int c = i % gw, j = i / gw;
                int ku = j * (gw + 1) + c;
                float div = U[ku + 1] - U[ku] + V[i + gw] - V[i];
                int diag = int(c > 0) + int(c < gw - 1) + int(j > 0 && j - 1 < boden) + int(j < gh - 1 && j + 1 < boden);
                float b = -div;
                float x = pl(PL_DRUCK, i);
                cbits[KF] = bj | (diag << 5) | (i << 8);
                cx[KF] = x;
                bnT += b * b;
                cr[KF] = b - aMal(bj, float(diag), x, i);
                KF += 1;
            } else if (eigen) {
                // The pressure of a dry cell: until the solve ends only fluid
                // cells' pressures are read (by their fluid neighbours).
                plSetzen(PL_DRUCK, i, 0.0);
            }
        }
        float bn = sqrt(reduzieren(vec4(bnT, 0.0, 0.0, 0.0), false, false).x);
        int iterationen = 60;
        if (bn == 0.0) {
            iterationen = 0;
            for (int k = 0; k < KF; ++k) cx[k] = 0.0;
        } else {
            float rhoAlt = 0.0;
            // Residual sums of iteration 0; later ones are made with the update.
            float rrT = 0.0, rzT = 0.0;
            // cq holds z = M^-1 r from here to the search direction, then q.
            for (int k = 0; k < KF; ++k) {
                int b = cbits[k];
                float z = cr[k] / max(float((b >> 5) & 7), 1.0);
                cq[k] = z;
                rrT += cr[k] * cr[k];
                rzT += cr[k] * z;
            }
            for (int it = 0; it < 60; ++it) {
                vec4 s = reduzieren(vec4(rrT, rzT, 0.0, 0.0), true, false);
                if (sqrt(s.x) < 0.002 * bn) {
                    iterationen = it;
                    break;
                }
                float rho = s.y;
                float beta = it == 0 ? 0.0 : rho / rhoAlt;
                for (int k = 0; k < KF; ++k) {
                    int i = cbits[k] >> 8;
                    float z = cq[k];
                    dSetzen(i, it == 0 ? z : z + beta * dLesen(i));
                }
                sperre();
                float dqT = 0.0;
                for (int k = 0; k < KF; ++k) {
                    int b = cbits[k];
                    int i = b >> 8;
                    float di = dLesen(i);
                    float q = float((b >> 5) & 7) * di;
                    q -= (b & 2) != 0 ? dLesen(max(i - 1, 0)) : 0.0;
                    q -= (b & 4) != 0 ? dLesen(min(i + 1, G - 1)) : 0.0;
                    q -= (b & 8) != 0 ? dLesen(max(i - P.gw, 0)) : 0.0;
                    q -= (b & 16) != 0 ? dLesen(min(i + P.gw, G - 1)) : 0.0;
                    cq[k] = q;
                    dqT += di * q;
                }
                float dq = reduzieren(vec4(dqT, 0.0, 0.0, 0.0), false, false).x;
                float alpha = dq == 0.0 ? 0.0 : rho / dq;
                rrT = 0.0;
                rzT = 0.0;
                for (int k = 0; k < KF; ++k) {
                    int b = cbits[k];
                    cx[k] += alpha * dLesen(b >> 8);
                    cr[k] -= alpha * cq[k];
                    float z = cr[k] / max(float((b >> 5) & 7), 1.0);
                    cq[k] = z;
                    rrT += cr[k] * cr[k];
                    rzT += cr[k] * z;
                }
                rhoAlt = rho;
            }
        }
        r1 += iterationen;
        for (int k = 0; k < KF; ++k) plSetzen(PL_DRUCK, cbits[k] >> 8, cx[k]);
        sperre();
        // 14: subtract the pressure gradient.
        for (int i = tid; i < GUn; i += VWF_NT) {
            int c = i % (gw + 1), j = i / (gw + 1);
            if (c == 0 || c == gw) U[i] = 0.0;
            else U[i] -= pl(PL_DRUCK, j * gw + c) - pl(PL_DRUCK, j * gw + c - 1);
        }
        for (int i = tid; i < GVn; i += VWF_NT) {
            int c = i % gw, j = i / gw;
            if (j == 0 || j >= gh || j >= boden) V[i] = 0.0;
            else V[i] -= pl(PL_DRUCK, j * gw + c) - pl(PL_DRUCK, (j - 1) * gw + c);
        }
        sperre();
        // 15: FLIP/PIC update and a midpoint move.
        float pic = P.picBase + P.picSolid * hart;
        float oben = float(boden) - 0.01;
        for (int i = tid; i < n; i += VWF_NT) {
            if (lebt[i] == 0) continue;
            vec4 t = teilchen[i];
            float gu = uBei(vec2(t.x, t.y - 0.5), false), gv = vBei(vec2(t.x - 0.5, t.y), false);
            float du = gu - uBei(vec2(t.x, t.y - 0.5), true), dv = gv - vBei(vec2(t.x - 0.5, t.y), true);
            t.z = pic * gu + (1.0 - pic) * (t.z + du);
            t.w = pic * gv + (1.0 - pic) * (t.w + dv);
            vec2 m = vec2(t.x + 0.5 * dt * gu, t.y + 0.5 * dt * gv);
            t.x += dt * uBei(vec2(m.x, m.y - 0.5), false);
            t.y += dt * vBei(vec2(m.x - 0.5, m.y), false);
            t.x = clamp(t.x, 0.01, float(gw) - 0.01);
            bool amBoden = t.y > oben;
            t.y = clamp(t.y, 0.01, oben);
            if (amBoden) {
                t.w = min(t.w, 0.0);
                t.z *= 0.9;
            }
            teilchen[i] = t;
            atomicAdd(zaehl[G + clamp(int(t.x), 0, gw - 1)], 1);
        }
        sperre();
        // 16: the drain near the floor.
        float wegT = 0.0, wegXT = 0.0, tempoNeuT = 0.0;
        for (int i = tid; i < n; i += VWF_NT) {
            if (lebt[i] == 0) continue;
            vec4 t = teilchen[i];
            float hoehe = float(zaehl[G + clamp(int(t.x), 0, gw - 1)]) / 4.0;
            float chance = dt * soft * (P.abflussBasis + P.abflussHoehe * hoehe);
            if (t.y > float(boden) - 2.0 && vwHash(uint(i), uint(schritt), uint(P.saat)) < chance) {
                lebt[i] = 0;
                wegT += 1.0;
                wegXT += t.x;
            } else {
                tempoNeuT = max(tempoNeuT, max(abs(t.z), abs(t.w)));
            }
        }
        vec4 s = reduzieren(vec4(wegT, wegXT, 0.0, tempoNeuT), true, true);
        tempo = s.w;
        poolAnzahl += s.x;
        poolXSumme += s.y;
        lebend -= int(s.x + 0.5);
        zufluss += (s.x / max(dt, 0.0001) - zufluss) * min(1.0, 2.5 * dt);
        sperre();
    }
    sperre();
    if (tid == 0) {
        Z.zeit = zeit;
        Z.poolAnzahl = poolAnzahl;
        Z.poolXSumme = poolXSumme;
        Z.zufluss = zufluss;
        Z.lebend = lebend;
        Z.schritt = schritt;
        Z.r1 = r1;
    }
}
