/*
 * Computes a model for one input of batch size 1 and returns the results keyed by tensor index, so
 * that a caller can compare inner tensors as well as the final output. rechnen first fills the map
 * with the constants and the input, then walks the operators in the model's order; an operator
 * looks its inputs up in the map and stores its first output there. Producers must therefore come
 * before consumers, and an input not yet in the map throws std::out_of_range. Convolution and
 * pooling share pad for output size and leading padding, and aktiv for the fused activation.
 */
#pragma once
// A plain, slow TFLite interpreter for the tests: every operator that the
// DNN net builder knows, computed directly from its definition on NHWC
// floats, so that the net can be checked tensor by tensor.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <vector>

#include "TfliteModell.h"

namespace TfliteReferenz {

struct T {
    std::vector<int> form;  // NHWC (or anything for constants)
    std::vector<float> w;
    int n() const { return form.size() == 4 ? form[0] : 1; }
    // The batch index is left out, so form needs four entries and a batch of 1. For form {1, 4, 5,
    // 8}, at(1, 2, 3) is w[(1 * 5 + 2) * 8 + 3] = w[59].
    float& at(int y, int x, int c) { return w[(static_cast<std::size_t>(y) * form[2] + x) * form[3] + c]; }
    float at(int y, int x, int c) const { return w[(static_cast<std::size_t>(y) * form[2] + x) * form[3] + c]; }
};

struct Pad {
    int aus, vorn;
};

// ke is the reach of the kernel with its dilation gaps: k = 3 and d = 2 cover 5 pixels. SAME
// yields ein / s rounded up; 8 rows with k = 3 and s = 2 give 4 rows and need (4 - 1) * 2 + 3 - 8
// = 1 row of padding.
inline Pad pad(int ein, int k, int s, int d, Tflite::Padding p) {
    const int ke = (k - 1) * d + 1;
    if (p == Tflite::Padding::valid) return {(ein - ke) / s + 1, 0};
    const int aus = (ein + s - 1) / s;
    // The halving rounds down, so an odd pixel of padding goes to the end: a total of 1 gives vorn
    // = 0.
    return {aus, std::max((aus - 1) * s + ke - ein, 0) / 2};
}

inline float aktiv(float v, Tflite::Aktivierung a) {
    if (a == Tflite::Aktivierung::relu) return std::max(v, 0.0f);
    if (a == Tflite::Aktivierung::relu6) return std::clamp(v, 0.0f, 6.0f);
    return v;
}

// All tensors of the model for one input (NHWC).
inline std::map<int, T> rechnen(const Tflite::Modell& m, const std::vector<float>& eingabe) {
    std::map<int, T> t;
    for (std::size_t i = 0; i < m.tensoren.size(); ++i) {
        const auto& x = m.tensoren[i];
        if (x.daten.empty()) continue;
        // Integer constants such as axes and sizes become floats too, so that one tensor type
        // serves all operators; this is exact up to 2^24.
        if (x.typ == Tflite::Typ::int32) {
            T k{x.form, {}};
            for (std::size_t j = 0; j < x.daten.size() / 4; ++j) {
                std::int32_t v;
                std::memcpy(&v, x.daten.data() + 4 * j, 4);
                k.w.push_back(static_cast<float>(v));
            }
            t[static_cast<int>(i)] = k;
        } else {
            t[static_cast<int>(i)] = T{x.form, Tflite::alsFloat(x)};
        }
    }
    t[m.eingaenge[0]] = T{m.tensoren[static_cast<std::size_t>(m.eingaenge[0])].form, eingabe};
    for (const auto& op : m.operatoren) {
        const auto ein = [&](std::size_t i) -> const T& { return t.at(op.eingaenge[i]); };
        const auto& o = op.optionen;
        T r;
        using namespace Tflite::Code;
        if (op.code == dequantize) {
            r = ein(0);
        } else if (op.code == conv2d || op.code == depthwiseConv2d) {
            const T& x = ein(0);
            const T& w = ein(1);
            const bool tief = op.code == depthwiseConv2d;
            // Convolution weights lie as {outputs, rows, columns, inputs}, depthwise weights as
            // {1, rows, columns, outputs}, hence the two places for aus.
            const int kh = w.form[1], kb = w.form[2];
            const int aus = tief ? w.form[3] : w.form[0];
            const Pad py = pad(x.form[1], kh, o.strideH, o.dilatationH, o.padding);
            const Pad px = pad(x.form[2], kb, o.strideB, o.dilatationB, o.padding);
            r.form = {1, py.aus, px.aus, aus};
            r.w.assign(static_cast<std::size_t>(py.aus) * px.aus * aus, 0.0f);
            const int c = x.form[3];
            for (int y = 0; y < py.aus; ++y)
                for (int xx = 0; xx < px.aus; ++xx)
                    for (int k = 0; k < aus; ++k) {
                        // The bias may be missing or carry index -1 and then counts as 0. Summing
                        // in double keeps the reference's own rounding error small.
                        double s = op.eingaenge.size() > 2 && op.eingaenge[2] >= 0 ? ein(2).w[static_cast<std::size_t>(k)] : 0.0;
                        for (int a = 0; a < kh; ++a)
                            for (int b = 0; b < kb; ++b) {
                                const int iy = y * o.strideH - py.vorn + a * o.dilatationH;
                                const int ix = xx * o.strideB - px.vorn + b * o.dilatationB;
                                // Positions in the padding count as zero. With 8 rows, stride 2
                                // and vorn = 0, the last output row y = 3 reaches iy = 3 * 2 + 2 =
                                // 8 for a = 2, one row past the end.
                                if (iy < 0 || ix < 0 || iy >= x.form[1] || ix >= x.form[2]) continue;
                                if (tief) {
                                    // An input channel feeds tiefenFaktor outputs in a row: with a
                                    // factor of 2, outputs 6 and 7 both read channel 3.
                                    s += double(x.at(iy, ix, k / o.tiefenFaktor)) * w.w[(static_cast<std::size_t>(a) * kb + b) * aus + k];
                                } else {
                                    for (int i = 0; i < c; ++i)
                                        s += double(x.at(iy, ix, i)) * w.w[((static_cast<std::size_t>(k) * kh + a) * kb + b) * c + i];
                                }
                            }
                        r.at(y, xx, k) = aktiv(static_cast<float>(s), o.aktivierung);
                    }
        } else if (op.code == averagePool2d || op.code == maxPool2d || op.code == mean) {
            const T& x = ein(0);
            // The mean is treated as a VALID average window as large as the picture, which gives a
            // 1 × 1 result. The axes tensor is not read, so this holds for a mean over rows and
            // columns.
            const bool global = op.code == mean;
            const int fh = global ? x.form[1] : o.filterH, fb = global ? x.form[2] : o.filterB;
            const int sh = global ? 1 : o.strideH, sb = global ? 1 : o.strideB;
            const auto p = global ? Tflite::Padding::valid : o.padding;
            const Pad py = pad(x.form[1], fh, sh, 1, p), px = pad(x.form[2], fb, sb, 1, p);
            r.form = {1, py.aus, px.aus, x.form[3]};
            r.w.assign(static_cast<std::size_t>(py.aus) * px.aus * x.form[3], 0.0f);
            for (int y = 0; y < py.aus; ++y)
                for (int xx = 0; xx < px.aus; ++xx)
                    for (int k = 0; k < x.form[3]; ++k) {
                        double s = 0.0, mx = -1e30;
                        int n = 0;
                        for (int a = 0; a < fh; ++a)
                            for (int b = 0; b < fb; ++b) {
                                const int iy = y * sh - py.vorn + a, ix = xx * sb - px.vorn + b;
                                if (iy < 0 || ix < 0 || iy >= x.form[1] || ix >= x.form[2]) continue;
                                s += x.at(iy, ix, k);
                                mx = std::max(mx, double(x.at(iy, ix, k)));
                                // n counts the positions inside the picture, so padding does not
                                // dilute an average at the edge: a 3 × 3 SAME window at stride 1
                                // divides by 4 in the corner, not by 9.
                                ++n;
                            }
                        r.at(y, xx, k) = aktiv(static_cast<float>(op.code == maxPool2d ? mx : s / n), o.aktivierung);
                    }
        } else if (op.code == add || op.code == mul) {
            const T& a = ein(0);
            const T& b = ein(1);
            const T& gross = a.w.size() >= b.w.size() ? a : b;
            const T& klein = a.w.size() >= b.w.size() ? b : a;
            r = gross;
            const int c = gross.form[3];
            for (std::size_t i = 0; i < r.w.size(); ++i) {
                // A smaller operand must hold one value per channel. Channels vary fastest, so i %
                // c finds the channel: for c = 8, element 13 takes value 5.
                const float v = klein.w.size() == gross.w.size() ? klein.w[i] : klein.w[i % static_cast<std::size_t>(c)];
                r.w[i] = aktiv(op.code == add ? r.w[i] + v : r.w[i] * v, o.aktivierung);
            }
        } else if (op.code == relu || op.code == relu6 || op.code == hardSwish || op.code == logistic) {
            r = ein(0);
            for (float& v : r.w) {
                if (op.code == relu) v = std::max(v, 0.0f);
                else if (op.code == relu6) v = std::clamp(v, 0.0f, 6.0f);
                else if (op.code == hardSwish) v = v * std::clamp(v + 3.0f, 0.0f, 6.0f) / 6.0f;
                else v = 1.0f / (1.0f + std::exp(-v));
            }
        } else if (op.code == resizeBilinear) {
            const T& x = ein(0);
            const int nh = static_cast<int>(ein(1).w[0]), nb = static_cast<int>(ein(1).w[1]);
            r.form = {1, nh, nb, x.form[3]};
            r.w.assign(static_cast<std::size_t>(nh) * nb * x.form[3], 0.0f);
            // Doubling 3 rows to 6 with half-pixel centres puts row 0 at 0.5 * 0.5 - 0.5 = -0.25,
            // which the caller lifts to 0, and row 5 at 2.25. Aligned corners take precedence;
            // nAus > 1 keeps their divisor from being 0.
            auto quelle = [&](int ziel, int nAus, int nEin) {
                if (o.eckenBuendig && nAus > 1) return float(ziel) * float(nEin - 1) / float(nAus - 1);
                const float s = float(nEin) / float(nAus);
                return o.halbePixel ? (float(ziel) + 0.5f) * s - 0.5f : float(ziel) * s;
            };
            for (int y = 0; y < nh; ++y)
                for (int xx = 0; xx < nb; ++xx) {
                    const float fy = std::max(0.0f, quelle(y, nh, x.form[1])), fx = std::max(0.0f, quelle(xx, nb, x.form[2]));
                    const int y0 = std::min(static_cast<int>(fy), x.form[1] - 1), x0 = std::min(static_cast<int>(fx), x.form[2] - 1);
                    // At the far edge both neighbours are the last row or column, so the blend
                    // gives that pixel's value.
                    const int y1 = std::min(y0 + 1, x.form[1] - 1), x1 = std::min(x0 + 1, x.form[2] - 1);
                    const float ay = fy - y0, ax = fx - x0;
                    for (int k = 0; k < x.form[3]; ++k)
                        r.at(y, xx, k) = (1 - ay) * ((1 - ax) * x.at(y0, x0, k) + ax * x.at(y0, x1, k)) +
                                         ay * ((1 - ax) * x.at(y1, x0, k) + ax * x.at(y1, x1, k));
                }
        } else if (op.code == custom && op.eigenerName == "Convolution2DTransposeBias") {
            const T& x = ein(0);
            const T& w = ein(1);
            std::int32_t p[3];
            std::memcpy(p, op.eigeneOptionen.data(), 12);
            const int sb = p[1], sh = p[2];
            const int aus = w.form[0], kh = w.form[1], kb = w.form[2], c = w.form[3];
            // SAME gives input times stride, otherwise the full spread remains: 6 rows, stride 2
            // and kernel 3 make 12 or 5 * 2 + 3 = 13 rows. For SAME, vy = 1 / 2 = 0, so the
            // surplus row is cut at the end.
            const int ah = p[0] == 1 ? x.form[1] * sh : (x.form[1] - 1) * sh + kh;
            const int ab = p[0] == 1 ? x.form[2] * sb : (x.form[2] - 1) * sb + kb;
            const int vy = std::max((x.form[1] - 1) * sh + kh - ah, 0) / 2;
            const int vx = std::max((x.form[2] - 1) * sb + kb - ab, 0) / 2;
            r.form = {1, ah, ab, aus};
            r.w.assign(static_cast<std::size_t>(ah) * ab * aus, 0.0f);
            // The bias goes in before the spreading loops, once per output value; inside them it
            // would be added again for each overlapping window. The third input is required here,
            // unlike in the plain convolution.
            for (int y = 0; y < ah; ++y)
                for (int xx = 0; xx < ab; ++xx)
                    for (int k = 0; k < aus; ++k) r.at(y, xx, k) = ein(2).w[static_cast<std::size_t>(k)];
            for (int y = 0; y < x.form[1]; ++y)
                for (int xx = 0; xx < x.form[2]; ++xx)
                    for (int a = 0; a < kh; ++a)
                        for (int b = 0; b < kb; ++b) {
                            // An input pixel is spread over a kernel-sized window, so the windows
                            // overlap and r accumulates; what falls into the cropped border is
                            // dropped.
                            const int oy = y * sh + a - vy, ox = xx * sb + b - vx;
                            if (oy < 0 || ox < 0 || oy >= ah || ox >= ab) continue;
                            for (int k = 0; k < aus; ++k)
                                for (int i = 0; i < c; ++i)
                                    r.at(oy, ox, k) += x.at(y, xx, i) * w.w[((static_cast<std::size_t>(k) * kh + a) * kb + b) * c + i];
                        }
        } else {
            throw std::runtime_error("reference: unsupported operator");
        }
        t[op.ausgaenge[0]] = std::move(r);
    }
    return t;
}

}  // namespace TfliteReferenz
