#pragma once
// GrabCut: separates a person from the background of a small RGB picture by
// iterated graph cuts over two Gaussian mixture colour models, following the
// published method and the constants of the usual image library's version.
// The transformations call it as their fallback segmentation from a rectangle
// ("Kontrastkontur"); it can also start from a mask of labels.
//
// Pure computation on value records in double precision, no shared state:
// any thread, in practice the analysis queue. Deterministic for the same
// picture, seeds and iteration count.

#include <cstdint>
#include <vector>

#include "VwZufall.h"

namespace VwGrabCut {

// Working labels: fixed background and foreground, and the two probable
// labels, which alone the graph cut changes.
enum Label : std::uint8_t { hintergrund = 0, vordergrund = 1, eherHintergrund = 2, eherVordergrund = 3 };

struct Rechteck {
    int x = 0;
    int y = 0;
    int b = 0;
    int h = 0;
};

// Rectangle mode: the clipped rectangle is probable foreground, the rest fixed
// background. Picture: b × h × 3 bytes (R G B). Result: b × h bytes, 255 for
// foreground, 0 elsewhere. A rectangle that misses the picture, a picture of
// the wrong length or a size of zero gives an all-zero mask (of b × h bytes
// where that is a size); a negative iteration count counts as 0.
std::vector<std::uint8_t> maske(const std::vector<std::uint8_t>& rgb, int b, int h, Rechteck rechteck, int iterationen,
                                std::uint64_t saat);

// Mask mode: one label a pixel (0…3 as above; any larger byte counts as
// probable foreground), otherwise as in rectangle mode. A label mask of the
// wrong length gives an all-zero mask.
std::vector<std::uint8_t> maske(const std::vector<std::uint8_t>& rgb, int b, int h,
                                const std::vector<std::uint8_t>& labels, int iterationen, std::uint64_t saat);

// The clipped rectangle as labels: 3 inside, 0 outside.
std::vector<std::uint8_t> rechteckLabels(int b, int h, Rechteck rechteck);

// The parts, open for tests.
namespace intern {

inline constexpr double kEpsilon = 2.220446049250313e-16;
inline constexpr double kGamma = 50.0;
inline constexpr double kGammaDiagonal = 35.35533905932737;  // kGamma / sqrt(2)
inline constexpr double kLambda = 450.0;                     // 9 kGamma
inline constexpr double kKappe = 1e9;                        // terminal capacity of a density 0

struct Farbe {
    double r = 0.0, g = 0.0, b = 0.0;
};

// A mixture of five Gaussian colour models with its learning accumulators.
struct GMM {
    static constexpr int kKomponenten = 5;
    double coefs[5] = {};
    double mean[15] = {};
    double cov[45] = {};
    double inv[45] = {};
    double det[5] = {};
    double sums[15] = {};
    double prods[45] = {};
    int counts[5] = {};
    int total = 0;

    // Density of one component (0 unless weight and determinant are positive).
    double dichte(int k, const Farbe& c) const;
    // Mixture density: the weighted sum of the component densities.
    double wert(const Farbe& c) const;
    // The component of highest density; 0 when every density is 0.
    int komponente(const Farbe& c) const;
    void hinzu(int k, const Farbe& c);
    // Accumulators to weights, means, covariances, inverses and determinants.
    void lernEnde();
    // Determinant of component k's covariance.
    double determinante(int k) const;
};

// A flow graph of one vertex per pixel and edges in pairs (edge i ^ 1 is the
// reverse of edge i); max flow by the two-tree augmenting-path method. A
// vertex's and an edge's fields lie together: the search touches them
// together, and a record per field would cost a cache miss each.
struct Graph {
    struct Knoten {
        std::int32_t first = 0;   // first edge (0 = none)
        std::int32_t next = 0;    // active queue: next vertex + 1 (0 = not queued)
        std::int32_t parent = 0;  // edge to the parent; −1 terminal, −2 orphan, 0 none
        std::int32_t ts = 0;      // time stamp of the last distance check
        std::int32_t dist = 0;    // distance to the terminal
        std::uint8_t t = 0;       // tree: 0 source, 1 sink
        double weight = 0.0;      // signed terminal capacity (+ source, − sink)
    };
    struct Kante {
        std::int32_t dst = 0;
        std::int32_t next = 0;  // next edge leaving the same vertex
        double w = 0.0;         // residual capacity
    };
    std::vector<Knoten> knoten;
    std::vector<Kante> kanten;  // two placeholders first, so that 0 means "no edge"
    // Per vertex the target of its parent edge (valid while `parent` > 0): the
    // walks along the trees follow this small array instead of edge records.
    std::vector<std::int32_t> vater;
    double flow = 0.0;

    // `kantenZahl` only reserves room for that many edges.
    Graph(int knotenZahl, int kantenZahl);
    // Back to a graph of as many vertices and no edges, keeping the storage.
    void leeren();
    void terminal(int i, double quelle, double senke);
    void kante(int i, int j, double w, double rueck);
    double maxFluss();
};

// Five clusters of colour points by k-means++ seeding and ten passes.
std::vector<int> kmeans(const std::vector<Farbe>& punkte, VwZufall& zufall);

// The smoothness constant of a picture.
double beta(const std::vector<std::uint8_t>& rgb, int b, int h);

// The cut itself on labels (changed in place).
void schneiden(const std::vector<std::uint8_t>& rgb, int b, int h, std::vector<std::uint8_t>& labels, int iterationen,
               std::uint64_t saat);

}  // namespace intern

}  // namespace VwGrabCut
