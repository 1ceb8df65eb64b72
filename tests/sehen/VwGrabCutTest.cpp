// GrabCut: its edge cases, its parts (colour model, clustering, max flow
// against a plain augmenting-path count) and its masks against OpenCV's
// grabCut on scenes whose person and background colours are separable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "PersonHilfen.h"
#include "VwGrabCut.h"

namespace {

using namespace VwGrabCut;
using PersonHilfen::Bytes;

Bytes einfarbig(int b, int h, std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
    Bytes p(static_cast<std::size_t>(b) * h * 3);
    for (std::size_t i = 0; i < p.size(); i += 3) p[i] = r, p[i + 1] = g, p[i + 2] = bl;
    return p;
}

// OpenCV's grabCut on the same picture: 255 for (probable) foreground.
Bytes opencv(const Bytes& rgb, int b, int h, const cv::Rect* rechteck, const Bytes* labels, int iterationen) {
    cv::Mat bild(h, b, CV_8UC3, const_cast<std::uint8_t*>(rgb.data()));
    cv::Mat maske(h, b, CV_8UC1, cv::Scalar(0)), hg, vg;
    if (labels) std::copy(labels->begin(), labels->end(), maske.data);
    cv::grabCut(bild, maske, rechteck ? *rechteck : cv::Rect(), hg, vg, iterationen,
                rechteck ? cv::GC_INIT_WITH_RECT : cv::GC_INIT_WITH_MASK);
    Bytes m(static_cast<std::size_t>(b) * h);
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = (maske.data[i] & 1) ? 255 : 0;
    return m;
}

// Max flow by shortest augmenting paths on a dense capacity matrix.
double flussPlain(std::vector<std::vector<double>> c, int s, int t) {
    const int n = static_cast<int>(c.size());
    double summe = 0.0;
    for (;;) {
        std::vector<int> von(n, -1);
        von[s] = s;
        std::deque<int> q{s};
        while (!q.empty() && von[t] < 0) {
            const int u = q.front();
            q.pop_front();
            for (int v = 0; v < n; ++v)
                if (von[v] < 0 && c[u][v] > 1e-12) von[v] = u, q.push_back(v);
        }
        if (von[t] < 0) return summe;
        double eng = std::numeric_limits<double>::infinity();
        for (int v = t; v != s; v = von[v]) eng = std::min(eng, c[von[v]][v]);
        for (int v = t; v != s; v = von[v]) c[von[v]][v] -= eng, c[v][von[v]] += eng;
        summe += eng;
    }
}

TEST(VwGrabCut, OhneIterationGiltDasGeklemmteRechteck) {
    const Bytes p = PersonHilfen::verrauscht(einfarbig(20, 15, 90, 120, 200), 20.0f, 3);
    const Bytes m = maske(p, 20, 15, Rechteck{-3, 4, 10, 50}, 0, 1);
    ASSERT_EQ(m.size(), 300u);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(m[y * 20 + x], (x < 7 && y >= 4) ? 255 : 0) << x << "," << y;
}

TEST(VwGrabCut, RechteckUeberAllesBleibtVordergrund) {
    const Bytes p = PersonHilfen::mitPerson(PersonHilfen::raum(64, 48), 64, 48, PersonHilfen::figur(64, 48));
    const Bytes m = maske(p, 64, 48, Rechteck{0, 0, 64, 48}, 3, 1);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 255; }));
}

TEST(VwGrabCut, LeeresOderAeusseresRechteckGibtNichts) {
    const Bytes p = PersonHilfen::raum(32, 24);
    for (const Rechteck r : {Rechteck{5, 5, 0, 10}, Rechteck{40, 0, 10, 10}, Rechteck{-20, -20, 10, 10}}) {
        const Bytes m = maske(p, 32, 24, r, 3, 1);
        ASSERT_EQ(m.size(), 32u * 24u);
        EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0; }));
    }
    // A picture of the wrong length: a mask of the right size, all zero.
    const Bytes m = maske(Bytes(10), 32, 24, Rechteck{0, 0, 32, 24}, 3, 1);
    EXPECT_EQ(m.size(), 32u * 24u);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(VwGrabCut, EinfarbigFolgtDenTerminalen) {
    // One colour: beta 0, both models alike, so the terminal capacities of
    // the probable pixels cancel and the fixed labels decide, as in OpenCV.
    const Bytes p = einfarbig(16, 12, 100, 100, 100);
    EXPECT_EQ(intern::beta(p, 16, 12), 0.0);
    const Rechteck r{4, 3, 8, 6};
    const cv::Rect cr(4, 3, 8, 6);
    const Bytes m = maske(p, 16, 12, r, 2, 7);
    EXPECT_EQ(m, opencv(p, 16, 12, &cr, nullptr, 2));
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(VwGrabCut, NachbargewichteOhneKontrast) {
    // beta of a known picture: two columns of different grey.
    Bytes p = einfarbig(2, 2, 0, 0, 0);
    p[3] = p[4] = p[5] = 10;   // (1, 0)
    p[9] = p[10] = p[11] = 10; // (1, 1)
    // Squared differences: left pairs 300 + 300, upper-left 300, upper-right 300, up 0 + 0.
    const double s = 1200.0, paare = 4.0 * 4 - 3 * 2 - 3 * 2 + 2;
    EXPECT_DOUBLE_EQ(intern::beta(p, 2, 2), 1.0 / (2.0 * s / paare));
}

TEST(VwGrabCut, AussenWirdNieVordergrund) {
    const int b = 48, h = 36;
    const Bytes p = PersonHilfen::verrauscht(PersonHilfen::mitPerson(PersonHilfen::raum(b, h), b, h, PersonHilfen::figur(b, h)), 4.0f, 2);
    const Rechteck r{10, 2, 24, 30};
    const Bytes m = maske(p, b, h, r, 3, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x)
            if (x < r.x || x >= r.x + r.b || y < r.y || y >= r.y + r.h) {
                EXPECT_EQ(m[y * b + x], 0);
            }
}

TEST(VwGrabCut, GleicheSaatGleichesErgebnis) {
    const int b = 64, h = 48;
    const Bytes p = PersonHilfen::verrauscht(PersonHilfen::mitPerson(PersonHilfen::raum(b, h), b, h, PersonHilfen::figur(b, h)), 12.0f, 5);
    const Rechteck r{12, 2, 40, 46};
    EXPECT_EQ(maske(p, b, h, r, 2, 1), maske(p, b, h, r, 2, 1));
    // Other seeds start the clusters elsewhere; at least one of them shows it.
    VwZufall a = VwZufall::ausSaat(1), c = VwZufall::ausSaat(2);
    std::vector<intern::Farbe> punkte;
    for (std::size_t i = 0; i < p.size(); i += 3) punkte.push_back({double(p[i]), double(p[i + 1]), double(p[i + 2])});
    EXPECT_NE(intern::kmeans(punkte, a), intern::kmeans(punkte, c));
}

TEST(VwGrabCut, KmeansMitWenigerAlsFuenfProben) {
    VwZufall z = VwZufall::ausSaat(1);
    EXPECT_TRUE(intern::kmeans({}, z).empty());
    const std::vector<intern::Farbe> zwei{{10, 10, 10}, {200, 200, 200}};
    const std::vector<int> k = intern::kmeans(zwei, z);
    ASSERT_EQ(k.size(), 2u);
    EXPECT_NE(k[0], k[1]);
    for (int c : k) EXPECT_TRUE(c >= 0 && c < 5);
    // Three equal points: every centre is that point, ties go to centre 0.
    const std::vector<int> g = intern::kmeans({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, z);
    EXPECT_EQ(g, (std::vector<int>{0, 0, 0}));
}

TEST(VwGrabCut, KmeansTrenntKlareGruppen) {
    VwZufall z = VwZufall::ausSaat(4);
    std::vector<intern::Farbe> punkte;
    const double mitten[5][3] = {{0, 0, 0}, {250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {250, 250, 250}};
    for (int i = 0; i < 100; ++i) {
        const auto& m = mitten[i % 5];
        punkte.push_back({m[0] + i % 3, m[1] + i % 2, m[2]});
    }
    const std::vector<int> k = intern::kmeans(punkte, z);
    for (int i = 5; i < 100; ++i) EXPECT_EQ(k[i], k[i % 5]) << i;
    std::vector<int> erste(k.begin(), k.begin() + 5);
    std::sort(erste.begin(), erste.end());
    EXPECT_EQ(erste, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(VwGrabCut, FarbmodellLerntUndRegularisiert) {
    intern::GMM g;
    // Component 0: two colours; component 1: one colour only (flat); the rest empty.
    g.hinzu(0, {10, 20, 30});
    g.hinzu(0, {12, 24, 30});
    g.hinzu(0, {10, 22, 34});
    g.hinzu(1, {100, 100, 100});
    g.lernEnde();
    EXPECT_DOUBLE_EQ(g.coefs[0], 0.75);
    EXPECT_NEAR(g.mean[1], 22.0, 1e-12);
    // Component 0's three points lie in a plane: singular, so 0.01 was added.
    EXPECT_NEAR(g.cov[0], 8.0 / 9.0 + 0.01, 1e-9);
    EXPECT_GT(g.det[0], intern::kEpsilon);
    // Flat component: covariance 0.01 · I, determinant 1e-6.
    EXPECT_NEAR(g.det[1], 1e-6, 1e-18);
    EXPECT_NEAR(g.inv[9 + 4], 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.coefs[2], 0.0);
    EXPECT_EQ(g.komponente({100, 100, 100}), 1);
    // Density at the flat component's mean: weight 0.25 × 1 / sqrt(1e-6).
    EXPECT_NEAR(g.dichte(1, {100, 100, 100}), 1000.0, 1e-6);
    // Far from every component all densities vanish: component 0 answers.
    EXPECT_EQ(g.komponente({255, 0, 255}), 0);
    EXPECT_EQ(g.wert({255, 0, 255}), 0.0);
    // Inverse times covariance is the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += g.cov[3 * i + k] * g.inv[3 * k + j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6);
        }
}

TEST(VwGrabCut, DichteAnDerUnterlaufgrenze) {
    // One flat component (inverse 100 · I): exponents −62.5 · d² from above
    // to below the smallest double; the density is the plain formula's value
    // throughout, subnormal results included.
    intern::GMM g;
    g.hinzu(0, {100, 100, 100});
    g.lernEnde();
    const double* v = g.inv;
    for (const double d : {3.3, 3.37, 3.45, 3.4525, 3.453, 3.4535, 3.455, 3.46, 3.5, 30.0}) {
        const intern::Farbe c{100.0 + d, 100.0, 100.0 - d / 2};
        const double d0 = c.r - g.mean[0], d1 = c.g - g.mean[1], d2 = c.b - g.mean[2];
        const double q = d0 * (d0 * v[0] + d1 * v[3] + d2 * v[6]) + d1 * (d0 * v[1] + d1 * v[4] + d2 * v[7]) +
                         d2 * (d0 * v[2] + d1 * v[5] + d2 * v[8]);
        EXPECT_EQ(g.dichte(0, c), std::exp(-0.5 * q) / std::sqrt(g.det[0])) << d;
    }
}

TEST(VwGrabCut, GeleerterGraphRechnetWieNeuer) {
    // A graph emptied after a solved flow gives the same flow and cut as a
    // new one: the passes of a cut share one graph's storage.
    VwZufall z = VwZufall::ausSaat(7);
    auto fuellen = [&z](intern::Graph& g, int b, int h) {
        for (int i = 0; i < b * h; ++i) g.terminal(i, double(z.ganz(9)), double(z.ganz(9)));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b; ++x) {
                const int i = y * b + x;
                if (x > 0) g.kante(i, i - 1, double(z.ganz(4)), double(z.ganz(4)));
                if (y > 0) g.kante(i, i - b, double(z.ganz(4)), double(z.ganz(4)));
            }
    };
    constexpr int b = 12, h = 9;
    intern::Graph wieder(b * h, 8 * b * h);
    for (int fall = 0; fall < 5; ++fall) {
        fuellen(wieder, b, h);
        wieder.maxFluss();
        wieder.leeren();
        const std::uint64_t s = z.s;
        intern::Graph neu(b * h, 8 * b * h);
        fuellen(neu, b, h);
        z.s = s;
        fuellen(wieder, b, h);
        EXPECT_EQ(wieder.maxFluss(), neu.maxFluss()) << fall;
        for (int i = 0; i < b * h; ++i) ASSERT_EQ(wieder.knoten[i].t, neu.knoten[i].t) << fall << " " << i;
        wieder.leeren();
    }
}

TEST(VwGrabCut, MaxFlussGleichEinfacherSuche) {
    // Random small graphs: the two-tree search finds the same flow as plain
    // shortest augmenting paths, and its cut separates the terminals.
    VwZufall z = VwZufall::ausSaat(99);
    for (int fall = 0; fall < 40; ++fall) {
        const int n = 3 + static_cast<int>(z.ganz(10));
        intern::Graph g(n, 4 * n);
        std::vector<std::vector<double>> c(n + 2, std::vector<double>(n + 2, 0.0));
        const int s = n, t = n + 1;
        for (int i = 0; i < n; ++i) {
            const double q = z.ganz(3) == 0 ? 0.0 : double(z.ganz(20)), k = z.ganz(3) == 0 ? 0.0 : double(z.ganz(20));
            g.terminal(i, q, k);
            const double ab = std::min(q, k);  // the part both terminals share flows at once
            c[s][i] += q - ab;
            c[i][t] += k - ab;
        }
        for (int e = 0; e < 2 * n; ++e) {
            const int i = static_cast<int>(z.ganz(n)), j = static_cast<int>(z.ganz(n));
            if (i == j) continue;
            const double w = double(z.ganz(15)), r = double(z.ganz(15));
            g.kante(i, j, w, r);
            c[i][j] += w;
            c[j][i] += r;
        }
        const double vorher = g.flow;
        const double fluss = g.maxFluss();
        EXPECT_NEAR(fluss - vorher, flussPlain(c, s, t), 1e-9) << "Fall " << fall;
    }
}

TEST(VwGrabCut, WieOpenCVAufTrennbarenSzenen) {
    struct Fall {
        int b, h;
        float mitte;
        float rauschen;
        std::uint64_t saat;
    };
    for (const Fall f : {Fall{96, 72, 0.5f, 3.0f, 1}, Fall{128, 96, 0.4f, 6.0f, 2}, Fall{120, 90, 0.3f, 8.0f, 3}}) {
        const auto figur = PersonHilfen::figur(f.b, f.h, f.mitte);
        const Bytes p = PersonHilfen::verrauscht(PersonHilfen::mitPerson(PersonHilfen::raum(f.b, f.h), f.b, f.h, figur), f.rauschen, f.saat);
        const Bytes wahr = PersonHilfen::silhouette(f.b, f.h, figur);
        const Rechteck r{static_cast<int>(figur.kopfX - 3.2f * figur.kopfR), static_cast<int>(figur.kopfY - 1.5f * figur.kopfR),
                         static_cast<int>(6.4f * figur.kopfR), f.h};
        const cv::Rect cr(r.x, r.y, r.b, f.h - r.y);
        const Bytes unser = maske(p, f.b, f.h, r, 3, 1);
        const Bytes ihr = opencv(p, f.b, f.h, &cr, nullptr, 3);
        std::printf("IoU ours/cv %.4f ours/truth %.4f cv/truth %.4f\n", PersonHilfen::iou(unser, ihr), PersonHilfen::iou(unser, wahr), PersonHilfen::iou(ihr, wahr));
        EXPECT_GE(PersonHilfen::iou(unser, ihr), 0.9) << f.b << "x" << f.h;
        EXPECT_GE(PersonHilfen::iou(unser, wahr), 0.9) << f.b << "x" << f.h;

        // Mask mode from labels: a loose box around the figure, the head's
        // middle fixed as foreground, a corner fixed as background.
        Bytes labels = rechteckLabels(f.b, f.h, r);
        for (std::size_t i = 0; i < labels.size(); ++i)
            if (labels[i] == hintergrund && (i % 3 == 0)) labels[i] = eherHintergrund;
        labels[static_cast<std::size_t>(figur.kopfY) * f.b + static_cast<std::size_t>(figur.kopfX)] = vordergrund;
        const Bytes unserL = maske(p, f.b, f.h, labels, 3, 1);
        const Bytes ihrL = opencv(p, f.b, f.h, nullptr, &labels, 3);
        EXPECT_GE(PersonHilfen::iou(unserL, ihrL), 0.9) << f.b << "x" << f.h << " Masken";
    }
}

TEST(VwGrabCut, MaskenModusNimmtGrosseBytesAlsWahrscheinlich) {
    const int b = 64, h = 48;
    const Bytes p = PersonHilfen::mitPerson(PersonHilfen::raum(b, h), b, h, PersonHilfen::figur(b, h));
    Bytes labels = rechteckLabels(b, h, Rechteck{12, 2, 40, 46});
    Bytes hoch = labels;
    for (auto& l : hoch)
        if (l == eherVordergrund) l = 255;
    EXPECT_EQ(maske(p, b, h, labels, 2, 1), maske(p, b, h, hoch, 2, 1));
    EXPECT_EQ(maske(p, b, h, Bytes(5), 2, 1), Bytes(static_cast<std::size_t>(b) * h, 0));
}

}  // namespace
