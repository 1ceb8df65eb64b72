/*
 * Separates foreground from background by alternating two steps: refit one colour mixture to each
 * side, then find the cheapest border between them as a minimum cut. Both mask functions check
 * sizes, prepare labels and hand them to schneiden, which changes them in place; the labels then
 * become 0 or 255. schneiden seeds the mixtures through kmeans, computes the neighbour weights
 * once, and in each pass fills the graph, runs maxFluss and reads each vertex's tree. A mixture
 * needs its hinzu calls first, then lernEnde, and only then gives densities.
 */
#include "VwGrabCut.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace VwGrabCut {

namespace intern {

namespace {

double quadrat(const Farbe& a, const Farbe& c) {
    const double dr = a.r - c.r, dg = a.g - c.g, db = a.b - c.b;
    return dr * dr + dg * dg + db * db;
}

Farbe farbe(const std::vector<std::uint8_t>& rgb, std::size_t i) {
    return {double(rgb[3 * i]), double(rgb[3 * i + 1]), double(rgb[3 * i + 2])};
}

}  // namespace

// ---- colour model ----

double GMM::dichte(int k, const Farbe& c) const {
    // Written as negations so that NaN ends here too. A component switched off by lernEnde has
    // weight 0, and its inverse must not be used.
    if (!(coefs[k] > 0.0) || !(det[k] > 0.0)) return 0.0;
    const double* m = &mean[3 * k];
    const double* i = &inv[9 * k];
    const double d0 = c.r - m[0], d1 = c.g - m[1], d2 = c.b - m[2];
    // Squared Mahalanobis distance of the colour from the component's mean.
    const double q = d0 * (d0 * i[0] + d1 * i[3] + d2 * i[6]) + d1 * (d0 * i[1] + d1 * i[4] + d2 * i[7]) +
                     d2 * (d0 * i[2] + d1 * i[5] + d2 * i[8]);
    const double x = -0.5 * q;
    // exp gives exactly 0 below about −745.1 anyway, but through the
    // library's slow underflow path; far colours are common.
    if (x < -746.0) return 0.0;
    // The factor (2π)^(−3/2) is left out; it is the same for all components and does not change
    // their order. Values can exceed 1: a determinant of 1e-6 gives a peak of 1 / 0.001 = 1000.
    return std::exp(x) / std::sqrt(det[k]);
}

double GMM::wert(const Farbe& c) const {
    double s = 0.0;
    for (int k = 0; k < kKomponenten; ++k) s += coefs[k] * dichte(k, c);
    return s;
}

// Compares bare densities, not weighted ones; a weight matters only when it is 0 and rules its
// component out. The strict comparison keeps the lowest index on a tie.
int GMM::komponente(const Farbe& c) const {
    int beste = 0;
    double bester = 0.0;
    for (int k = 0; k < kKomponenten; ++k) {
        const double d = dichte(k, c);
        if (d > bester) {
            bester = d;
            beste = k;
        }
    }
    return beste;
}

// Adds to the colour sum and the 3 × 3 sum of products. Weight, mean and inverse stay as they were
// until lernEnde.
void GMM::hinzu(int k, const Farbe& c) {
    const double f[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        sums[3 * k + i] += f[i];
        for (int j = 0; j < 3; ++j) prods[9 * k + 3 * i + j] += f[i] * f[j];
    }
    ++counts[k];
    ++total;
}

double GMM::determinante(int k) const {
    const double* c = &cov[9 * k];
    return c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) + c[2] * (c[3] * c[7] - c[4] * c[6]);
}

void GMM::lernEnde() {
    for (int k = 0; k < kKomponenten; ++k) {
        const int n = counts[k];
        // Weight 0 switches the component off in dichte. If total is 0, every component leaves
        // here, before the division by it.
        if (n == 0) {
            coefs[k] = 0.0;
            continue;
        }
        coefs[k] = double(n) / double(total);
        double* m = &mean[3 * k];
        for (int i = 0; i < 3; ++i) m[i] = sums[3 * k + i] / n;
        double* c = &cov[9 * k];
        // Covariance as the mean of the products minus the product of the means; a single sample
        // gives 0 in every entry.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) c[3 * i + j] = prods[9 * k + 3 * i + j] / n - m[i] * m[j];
        double d = determinante(k);
        if (d <= kEpsilon) {
            // A flat colour: a little white noise keeps the covariance invertible.
            c[0] += 0.01;
            c[4] += 0.01;
            c[8] += 0.01;
            // For an all-zero covariance this is 0.01³ = 1e-6, well above kEpsilon.
            d = determinante(k);
        }
        det[k] = d;
        // Still singular, or negative through rounding: the component is dropped instead of being
        // divided by such a determinant.
        if (d <= kEpsilon) {
            coefs[k] = 0.0;
            continue;
        }
        // Inverse as the adjugate divided by the determinant.
        double* v = &inv[9 * k];
        v[0] = (c[4] * c[8] - c[5] * c[7]) / d;
        v[1] = -(c[1] * c[8] - c[2] * c[7]) / d;
        v[2] = (c[1] * c[5] - c[2] * c[4]) / d;
        v[3] = -(c[3] * c[8] - c[5] * c[6]) / d;
        v[4] = (c[0] * c[8] - c[2] * c[6]) / d;
        v[5] = -(c[0] * c[5] - c[2] * c[3]) / d;
        v[6] = (c[3] * c[7] - c[4] * c[6]) / d;
        v[7] = -(c[0] * c[7] - c[1] * c[6]) / d;
        v[8] = (c[0] * c[4] - c[1] * c[3]) / d;
    }
}

// ---- flow graph ----

Graph::Graph(int knotenZahl, int kantenZahl) {
    knoten.assign(static_cast<std::size_t>(std::max(knotenZahl, 0)), Knoten{});
    kanten.reserve(static_cast<std::size_t>(std::max(kantenZahl, 0)) + 2);
    // With the placeholders in place, real pairs begin at the even index 2, which the partner rule
    // e ^ 1 relies on.
    kanten.assign(2, Kante{});
}

void Graph::leeren() {
    std::fill(knoten.begin(), knoten.end(), Knoten{});
    kanten.resize(2);
    kanten[0] = kanten[1] = Kante{};
    flow = 0.0;
}

// Folds both terminal links into one signed number. What can run straight from source to sink
// through the vertex counts as flow at once: capacities 5 and 3 add 3 to the flow and leave weight
// 2. An earlier weight is merged first, so repeated calls add up. Negative inputs work too, as
// only the difference decides the cut: −2 and 3 add −2 and leave −5.
void Graph::terminal(int i, double quelle, double senke) {
    Knoten& v = knoten[static_cast<std::size_t>(i)];
    if (v.weight > 0.0)
        quelle += v.weight;
    else
        senke -= v.weight;
    flow += std::min(quelle, senke);
    v.weight = quelle - senke;
}

// Stores the edge and its reverse side by side and prepends each to the list of the vertex it
// leaves. Edges are added only in pairs, so e is even: for e = 2 the reverse is 3.
void Graph::kante(int i, int j, double w, double rueck) {
    const auto e = static_cast<std::int32_t>(kanten.size());
    Knoten& a = knoten[static_cast<std::size_t>(i)];
    Knoten& b = knoten[static_cast<std::size_t>(j)];
    kanten.push_back({j, a.first, w});
    a.first = e;
    kanten.push_back({i, b.first, rueck});
    b.first = e + 1;
}

// Repeats three steps: grow both trees until they touch, push flow along the joined path, repair
// the trees. It uses up the residual capacities and weights in place, so another run needs the
// graph filled again. The flow already counted by terminal is included in the result.
double Graph::maxFluss() {
    constexpr std::int32_t terminalKante = -1, waise = -2, ende = -1;
    Knoten* const K = knoten.data();
    Kante* const E = kanten.data();
    const auto n = static_cast<std::int32_t>(knoten.size());
    vater.assign(knoten.size(), 0);
    std::int32_t* const V = vater.data();

    // The active queue, first in first out, linked through `next`.
    std::int32_t erster = -1, letzter = -1;
    // The last vertex holds −1 instead of 0, so it too reads as queued and is not appended twice.
    auto anhaengen = [&](std::int32_t u) {
        K[u].next = ende;
        if (letzter >= 0)
            K[letzter].next = u + 1;
        else
            erster = u;
        letzter = u;
    };
    auto vorneWeg = [&] {
        const std::int32_t weiter = K[erster].next;
        K[erster].next = 0;
        erster = weiter == ende ? -1 : weiter - 1;
        if (erster < 0) letzter = -1;
    };

    for (std::int32_t i = 0; i < n; ++i) {
        Knoten& v = K[i];
        v.ts = 0;
        v.next = 0;
        // Vertices with terminal capacity left are the roots: positive ones join the source tree,
        // negative ones the sink tree. The others start free.
        if (v.weight != 0.0) {
            anhaengen(i);
            v.dist = 1;
            v.parent = terminalKante;
            v.t = v.weight < 0.0 ? 1 : 0;
        } else {
            v.parent = 0;
        }
    }

    std::vector<std::int32_t> waisen;
    std::int32_t zeit = 0;
    for (;;) {
        // Grow both trees from the front of the queue until they touch.
        std::int32_t bruecke = 0;
        while (erster >= 0) {
            const std::int32_t vi = erster;
            Knoten& v = K[vi];
            // A queued vertex may have lost its tree during adoption; it is then simply taken off.
            if (v.parent != 0) {
                const std::uint8_t baum = v.t;
                for (std::int32_t e = v.first; e != 0; e = E[e].next) {
                    // Growth needs capacity in the direction of flow: v to u in the source tree
                    // (e), u to v in the sink tree (e ^ 1).
                    if (E[e ^ baum].w == 0.0) continue;
                    const std::int32_t ui = E[e].dst;
                    Knoten& u = K[ui];
                    if (u.parent == 0) {
                        u.t = baum;
                        // Parent edges lead from child to parent, hence the reverse of the edge
                        // just followed.
                        u.parent = e ^ 1;
                        V[ui] = vi;
                        u.ts = v.ts;
                        u.dist = v.dist + 1;
                        if (u.next == 0) anhaengen(ui);
                        continue;
                    }
                    if (u.t != baum) {
                        // Orients the bridge from source tree to sink tree, whichever side found
                        // it: its dst lies in the sink tree, that of its reverse in the source
                        // tree.
                        bruecke = e ^ baum;
                        break;
                    }
                    // Within one tree, u moves under v if that shortens its path and v's distance
                    // was checked no earlier than u's.
                    if (u.dist > v.dist + 1 && u.ts <= v.ts) {
                        u.parent = e ^ 1;
                        V[ui] = vi;
                        u.ts = v.ts;
                        u.dist = v.dist + 1;
                    }
                }
                if (bruecke > 0) break;  // v stays at the front
            }
            vorneWeg();
        }
        // The queue ran empty without contact: no path has capacity left, so the flow is maximal.
        if (bruecke <= 0) break;

        // Bottleneck of the path: source side (s = 1) and sink side (s = 0).
        double engpass = E[bruecke].w;
        for (int s = 1; s >= 0; --s) {
            std::int32_t v = E[bruecke ^ s].dst;
            // e ^ s selects the direction of flow: parent to child on the source side, child to
            // parent on the sink side. The root's remaining weight limits the path as well.
            for (std::int32_t e; (e = K[v].parent) >= 0; v = V[v]) engpass = std::min(engpass, E[e ^ s].w);
            engpass = std::min(engpass, std::abs(K[v].weight));
        }

        E[bruecke].w -= engpass;
        E[bruecke ^ 1].w += engpass;
        flow += engpass;
        for (int s = 1; s >= 0; --s) {
            std::int32_t v = E[bruecke ^ s].dst;
            for (std::int32_t e, u; (e = K[v].parent) >= 0; v = u) {
                u = V[v];
                E[e ^ (s ^ 1)].w += engpass;
                // The exact test works because the bottleneck is the minimum of these very
                // numbers, and x − x is 0. A saturated link cuts v off, but the walk goes on to
                // the root so that the whole path is updated.
                if ((E[e ^ s].w -= engpass) == 0.0) {
                    waisen.push_back(v);
                    K[v].parent = waise;
                }
            }
            // Moves the root's weight towards 0: down on the source side, up on the sink side.
            K[v].weight += engpass * (1 - 2 * s);
            if (K[v].weight == 0.0) {
                waisen.push_back(v);
                K[v].parent = waise;
            }
        }

        // Adoption: orphans look for a new parent rooted at their terminal.
        ++zeit;
        while (!waisen.empty()) {
            const std::int32_t vi = waisen.back();
            waisen.pop_back();
            Knoten& v = K[vi];
            const std::uint8_t baum = v.t;
            std::int32_t neu = 0, neuVater = 0;
            int kuerzeste = INT_MAX;
            for (std::int32_t e = v.first; e != 0; e = E[e].next) {
                // The new parent must be able to pass flow: u to v in the source tree, v to u in
                // the sink tree, so the index is the opposite of the one used in growth.
                if (E[e ^ (baum ^ 1)].w == 0.0) continue;
                std::int32_t u = E[e].dst;
                if (K[u].t != baum || K[u].parent == 0) continue;
                // Walk up to a terminal or to a vertex checked in this round.
                int d = 0;
                for (;;) {
                    if (K[u].ts == zeit) {
                        d += K[u].dist;
                        break;
                    }
                    const std::int32_t p = K[u].parent;
                    ++d;
                    if (p < 0) {
                        if (p == waise) {
                            // The chain ends at an orphan, possibly v itself. The increment below
                            // then reaches INT_MAX and the candidate is refused, which also keeps
                            // v from being hung under its own descendant.
                            d = INT_MAX - 1;
                        } else {
                            K[u].ts = zeit;
                            K[u].dist = 1;
                        }
                        break;
                    }
                    u = V[u];
                }
                // If u is a child of a root, the walk leaves d = 2, and 3 becomes the distance
                // offered to v; the loop below then stamps u with 2, while the root already has 1.
                if (++d < INT_MAX) {
                    if (d < kuerzeste) {
                        kuerzeste = d;
                        neu = e;
                        neuVater = E[e].dst;
                    }
                    // Stamp the walked chain with its distances.
                    for (u = E[e].dst; K[u].ts != zeit; u = V[u]) {
                        K[u].ts = zeit;
                        K[u].dist = --d;
                    }
                }
            }
            if (neu > 0) {
                v.parent = neu;
                V[vi] = neuVater;
                v.ts = zeit;
                v.dist = kuerzeste;
                continue;
            }
            // Without a parent v becomes free. Neighbours in its tree that could reach it are
            // queued to claim it again, and its children become orphans in turn.
            v.parent = 0;
            v.ts = 0;
            for (std::int32_t e = v.first; e != 0; e = E[e].next) {
                const std::int32_t ui = E[e].dst;
                Knoten& u = K[ui];
                const std::int32_t p = u.parent;
                if (u.t != baum || p == 0) continue;
                if (E[e ^ (baum ^ 1)].w != 0.0 && u.next == 0) anhaengen(ui);
                if (p > 0 && V[ui] == vi) {
                    waisen.push_back(ui);
                    u.parent = waise;
                }
            }
        }
    }
    return flow;
}

// ---- clustering ----

std::vector<int> kmeans(const std::vector<Farbe>& punkte, VwZufall& zufall) {
    constexpr int k = GMM::kKomponenten;
    const std::size_t n = punkte.size();
    if (n == 0) return {};

    std::vector<Farbe> zentren;
    zentren.push_back(punkte[static_cast<std::size_t>(zufall.ganz(static_cast<std::int64_t>(n)))]);
    std::vector<double> naechste(n);
    for (std::size_t i = 0; i < n; ++i) naechste[i] = quadrat(punkte[i], zentren[0]);
    // Each further centre is drawn with a chance proportional to the squared distance from the
    // nearest centre so far. With distances 0, 1, 3 and a draw of 0.5, r starts at 2 and falls to
    // 2, 1, −2, so index 2 is taken.
    while (zentren.size() < k) {
        double summe = 0.0;
        for (double d : naechste) summe += d;
        double r = double(zufall.gleich(0.0f, 1.0f)) * summe;
        // Used when rounding leaves r above 0 after the last point.
        std::size_t wahl = n - 1;
        for (std::size_t i = 0; i < n; ++i) {
            r -= naechste[i];
            if (r <= 0.0) {
                wahl = i;
                break;
            }
        }
        zentren.push_back(punkte[wahl]);
        for (std::size_t i = 0; i < n; ++i) naechste[i] = std::min(naechste[i], quadrat(punkte[i], zentren.back()));
    }

    std::vector<int> zuordnung(n, 0);
    for (int lauf = 0; lauf < 10; ++lauf) {
        for (std::size_t i = 0; i < n; ++i) {
            // Ties go to the lowest index, so with fewer distinct colours than centres some
            // clusters stay empty.
            int beste = 0;
            double bester = quadrat(punkte[i], zentren[0]);
            for (int c = 1; c < k; ++c) {
                const double d = quadrat(punkte[i], zentren[static_cast<std::size_t>(c)]);
                if (d < bester) {
                    bester = d;
                    beste = c;
                }
            }
            zuordnung[i] = beste;
        }
        Farbe summe[k];
        int anzahl[k] = {};
        for (std::size_t i = 0; i < n; ++i) {
            Farbe& s = summe[zuordnung[i]];
            s.r += punkte[i].r;
            s.g += punkte[i].g;
            s.b += punkte[i].b;
            ++anzahl[zuordnung[i]];
        }
        // An empty cluster keeps its centre; dividing by its count of 0 would give NaN.
        for (int c = 0; c < k; ++c)
            if (anzahl[c] > 0)
                zentren[static_cast<std::size_t>(c)] = {summe[c].r / anzahl[c], summe[c].g / anzahl[c], summe[c].b / anzahl[c]};
    }
    return zuordnung;
}

// ---- the cut ----

double beta(const std::vector<std::uint8_t>& rgb, int b, int h) {
    double s = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            const Farbe c = farbe(rgb, i);
            // Looking only left and up counts each neighbouring pair once.
            if (x > 0) s += quadrat(c, farbe(rgb, i - 1));
            if (x > 0 && y > 0) s += quadrat(c, farbe(rgb, i - b - 1));
            if (y > 0) s += quadrat(c, farbe(rgb, i - b));
            if (y > 0 && x < b - 1) s += quadrat(c, farbe(rgb, i - b + 1));
        }
    // A flat picture: 0 later gives every link its full weight. It also catches 1 × 1, where paare
    // would be 0.
    if (s <= kEpsilon) return 0.0;
    // (b − 1)h horizontal, b(h − 1) vertical and 2(b − 1)(h − 1) diagonal pairs; 2 × 2 gives 16 −
    // 6 − 6 + 2 = 6.
    const double paare = 4.0 * b * h - 3.0 * b - 3.0 * h + 2.0;
    return 1.0 / (2.0 * s / paare);
}

void schneiden(const std::vector<std::uint8_t>& rgb, int b, int h, std::vector<std::uint8_t>& labels, int iterationen,
               std::uint64_t saat) {
    const std::size_t n = static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
    auto vorn = [](std::uint8_t l) { return l == vordergrund || l == eherVordergrund; };
    auto offen = [](std::uint8_t l) { return l == eherHintergrund || l == eherVordergrund; };
    // Only probable pixels can change: without any the labels are the answer.
    if (iterationen <= 0 || std::none_of(labels.begin(), labels.end(), offen)) return;

    std::vector<Farbe> farben(n);
    for (std::size_t i = 0; i < n; ++i) farben[i] = farbe(rgb, i);

    VwZufall zufall = VwZufall::ausSaat(saat);
    GMM hg, vg;
    {
        std::vector<Farbe> hgProben, vgProben;
        for (std::size_t i = 0; i < n; ++i) (vorn(labels[i]) ? vgProben : hgProben).push_back(farben[i]);
        // Both calls draw from one generator, so their order is part of the result for a given
        // seed. A side without samples ends up with density 0 everywhere.
        const std::vector<int> hgZ = kmeans(hgProben, zufall);
        const std::vector<int> vgZ = kmeans(vgProben, zufall);
        for (std::size_t i = 0; i < hgProben.size(); ++i) hg.hinzu(hgZ[i], hgProben[i]);
        for (std::size_t i = 0; i < vgProben.size(); ++i) vg.hinzu(vgZ[i], vgProben[i]);
        hg.lernEnde();
        vg.lernEnde();
    }

    // Neighbour weights: left, upper left, up, upper right.
    const double bt = beta(rgb, b, h);
    std::vector<double> gewicht(4 * n, 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * b + x;
            double* w = &gewicht[4 * i];
            // Equal colours bind with 50, a pair at the picture's mean squared difference with 50
            // × exp(−0.5), about 30.3. The weights depend on the picture alone, so they are
            // computed outside the passes.
            if (x > 0) w[0] = kGamma * std::exp(-bt * quadrat(farben[i], farben[i - 1]));
            if (x > 0 && y > 0) w[1] = kGammaDiagonal * std::exp(-bt * quadrat(farben[i], farben[i - b - 1]));
            if (y > 0) w[2] = kGamma * std::exp(-bt * quadrat(farben[i], farben[i - b]));
            if (y > 0 && x < b - 1) w[3] = kGammaDiagonal * std::exp(-bt * quadrat(farben[i], farben[i - b + 1]));
        }

    // The logarithm of 0 is −∞; without the cap two infinite costs would leave NaN as their
    // difference in terminal.
    auto kosten = [](double dichte) { return std::min(-std::log(dichte), kKappe); };
    // Built anew in every pass, in the same storage.
    Graph g(static_cast<int>(n), static_cast<int>(8 * n));
    for (int lauf = 0; lauf < iterationen; ++lauf) {
        GMM hgNeu, vgNeu;
        // Each pixel goes to the likeliest component of its side's current model. The sums are
        // kept in fresh mixtures because hg and vg are still being asked until the last pixel is
        // placed.
        for (std::size_t i = 0; i < n; ++i) {
            if (vorn(labels[i]))
                vgNeu.hinzu(vg.komponente(farben[i]), farben[i]);
            else
                hgNeu.hinzu(hg.komponente(farben[i]), farben[i]);
        }
        hgNeu.lernEnde();
        vgNeu.lernEnde();
        hg = hgNeu;
        vg = vgNeu;

        if (lauf > 0) g.leeren();
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<int>(i);
            switch (labels[i]) {
                // 450 exceeds all that a pixel's eight links can cost together, 4 × 50 + 4 × 35.36
                // or about 341, so cutting a fixed pixel's terminal link does not pay.
                case hintergrund: g.terminal(v, 0.0, kLambda); break;
                case vordergrund: g.terminal(v, kLambda, 0.0); break;
                // The costs are crossed: the source link carries the background's cost because it
                // is the link cut when the pixel ends up as background.
                default: g.terminal(v, kosten(hg.wert(farben[i])), kosten(vg.wert(farben[i])));
            }
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const int v = y * b + x;
                const double* w = &gewicht[4 * static_cast<std::size_t>(v)];
                if (x > 0) g.kante(v, v - 1, w[0], w[0]);
                if (x > 0 && y > 0) g.kante(v, v - b - 1, w[1], w[1]);
                if (y > 0) g.kante(v, v - b, w[2], w[2]);
                if (y > 0 && x < b - 1) g.kante(v, v - b + 1, w[3], w[3]);
            }
        g.maxFluss();
        for (std::size_t i = 0; i < n; ++i)
            if (offen(labels[i])) labels[i] = g.knoten[i].t == 0 ? eherVordergrund : eherHintergrund;
    }
}

}  // namespace intern

namespace {

bool passend(const std::vector<std::uint8_t>& rgb, int b, int h) {
    // The signs are tested first, as a negative size would turn huge in the cast.
    return b > 0 && h > 0 && rgb.size() == 3 * static_cast<std::size_t>(b) * static_cast<std::size_t>(h);
}

std::size_t flaeche(int b, int h) {
    return b > 0 && h > 0 ? static_cast<std::size_t>(b) * static_cast<std::size_t>(h) : 0;
}

std::vector<std::uint8_t> ergebnis(const std::vector<std::uint8_t>& labels) {
    std::vector<std::uint8_t> m(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        m[i] = labels[i] == vordergrund || labels[i] == eherVordergrund ? 255 : 0;
    return m;
}

}  // namespace

std::vector<std::uint8_t> rechteckLabels(int b, int h, Rechteck r) {
    std::vector<std::uint8_t> labels(flaeche(b, h), hintergrund);
    if (labels.empty()) return labels;
    // 64-bit ends: a huge rectangle must not wrap around.
    const auto x0 = std::max<std::int64_t>(r.x, 0), y0 = std::max<std::int64_t>(r.y, 0);
    const auto x1 = std::min<std::int64_t>(std::int64_t(r.x) + r.b, b), y1 = std::min<std::int64_t>(std::int64_t(r.y) + r.h, h);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x) labels[static_cast<std::size_t>(y * b + x)] = eherVordergrund;
    return labels;
}

std::vector<std::uint8_t> maske(const std::vector<std::uint8_t>& rgb, int b, int h, Rechteck rechteck, int iterationen,
                                std::uint64_t saat) {
    if (!passend(rgb, b, h)) return std::vector<std::uint8_t>(flaeche(b, h), 0);
    std::vector<std::uint8_t> labels = rechteckLabels(b, h, rechteck);
    // With 0 passes the labels come back unchanged, and the mask is the clipped rectangle itself.
    intern::schneiden(rgb, b, h, labels, iterationen, saat);
    return ergebnis(labels);
}

std::vector<std::uint8_t> maske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                const std::vector<std::uint8_t>& saatLabels, int iterationen, std::uint64_t saat) {
    if (!passend(rgb, b, h) || saatLabels.size() != flaeche(b, h)) return std::vector<std::uint8_t>(flaeche(b, h), 0);
    std::vector<std::uint8_t> labels(saatLabels);
    // Left as it is, a larger byte would count as background for the colour models and stay
    // untouched by the cut.
    for (std::uint8_t& l : labels)
        if (l > eherVordergrund) l = eherVordergrund;
    intern::schneiden(rgb, b, h, labels, iterationen, saat);
    return ergebnis(labels);
}

}  // namespace VwGrabCut
