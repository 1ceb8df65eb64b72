// The module's TFLite net builder (see TfliteNetz.h): each operator of the
// first subgraph becomes an OpenCV DNN layer.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include "Sicht.h"
#include "SichtIntern.h"
#include "TfliteModell.h"

namespace sicht_netz {

using Tflite::Lesefehler;

// What a tensor is while the net is built: the output of a layer, or a
// constant (float contents or int32 contents).
struct Wert {
    // A constant keeps its contents in zahlen or ganze and has no layer (schicht -1). A computed
    // tensor names its layer and output pin and leaves both vectors empty.
    bool konstant = false;
    int schicht = -1, ausgang = 0;
    std::vector<int> form;  // NHWC
    std::vector<float> zahlen;
    std::vector<std::int32_t> ganze;
};

// One axis of a layer: the number of output cells, then the padding cells before and after the
// input.
struct Achse {
    int aus, vorn, hinten;
};

// Output size and padding of one axis as TFLite computes them: SAME puts the
// odd pixel at the end.
Achse achse(int ein, int k, int s, int d, Tflite::Padding p) {
    // Far above any picture net; keeps every product below in range.
    constexpr int grenze = 1 << 14;
    if (k < 1 || s < 1 || d < 1 || ein < 1 || k > grenze || s > grenze || d > grenze || ein > grenze)
        throw Lesefehler("bad kernel, stride or dilation");
    // The span of the dilated kernel: k = 3 with d = 2 covers 5 cells.
    const int ke = (k - 1) * d + 1;
    if (p == Tflite::Padding::valid) {
        if (ein < ke) throw Lesefehler("kernel larger than its input");
        // Without padding, 7 cells under a kernel of 3 with stride 2 give (7 - 3) / 2 + 1 = 3.
        return {(ein - ke) / s + 1, 0, 0};
    }
    // The input divided by the stride, rounded up. For 224 cells, kernel 3, stride 2: aus = 112,
    // gesamt = 111 × 2 + 3 - 224 = 1, so nothing goes in front and one cell behind.
    const int aus = (ein + s - 1) / s;
    // The maximum matters when the stride exceeds the kernel: 4 cells, kernel 1, stride 2 would
    // give -1.
    const int gesamt = std::max((aus - 1) * s + ke - ein, 0);
    return {aus, gesamt / 2, gesamt - gesamt / 2};
}

void paddingSetzen(cv::dnn::LayerParams& lp, const Achse& y, const Achse& x) {
    // faltung moves uneven padding into a layer of its own before it gets here; for pooling and
    // transposed convolutions it ends the build.
    if (y.vorn != y.hinten || x.vorn != x.hinten) throw Lesefehler("uneven padding not supported here");
    lp.set("pad_t", y.vorn);
    lp.set("pad_b", y.hinten);
    lp.set("pad_l", x.vorn);
    lp.set("pad_r", x.hinten);
}

// Translates the operators one by one while werte_ records what each tensor has become. Operator
// methods fetch inputs through schicht, wert or konstante, add layers with schichtAnlegen and
// register the result with ausgabe. Shapes stay in NHWC order as in the file, while the layers and
// their weights use OpenCV's NCHW order, so weights are reordered on the way. A model that cannot
// be translated faithfully ends in a Lesefehler.
class Bauer {
public:
    Bauer(const Tflite::Modell& m, cv::dnn::Net& netz) : m_(m), netz_(netz), werte_(m.tensoren.size()) {}

    // Constants and the input have to be registered before the operators run, because these look
    // their operands up in werte_. The three results are assigned at the end, so a refused
    // operator leaves them untouched.
    void bauen(std::vector<int>& eingang, std::vector<int>& ausgang, std::string& ausgangsName) {
        if (m_.eingaenge.size() != 1 || m_.ausgaenge.size() != 1)
            throw Lesefehler("the net needs one input and one output");
        // Constants as the file holds them.
        for (std::size_t i = 0; i < m_.tensoren.size(); ++i) {
            const Tflite::Tensor& t = m_.tensoren[i];
            // Tensors without contents are left for the operators to fill.
            if (t.daten.empty()) continue;
            Wert& w = werte_[i];
            w.konstant = true;
            w.form = t.form;
            if (t.typ == Tflite::Typ::int32) {
                w.ganze.resize(t.daten.size() / 4);
                if (!w.ganze.empty()) std::memcpy(w.ganze.data(), t.daten.data(), t.daten.size());
            } else if (t.typ == Tflite::Typ::float32) {
                w.zahlen = Tflite::alsFloat(t);
            }  // float16 only through DEQUANTIZE; other types unused
        }
        const int e = m_.eingaenge[0];
        const auto& ef = m_.tensoren[static_cast<std::size_t>(e)].form;
        if (ef.size() != 4 || ef[0] != 1 || ef[1] < 1 || ef[2] < 1 || ef[3] < 1)
            throw Lesefehler("input is no NHWC picture");
        // The name has to match the one vorwaerts passes to setInput.
        netz_.setInputsNames({"eingang"});
        // Layer 0 is OpenCV's built-in input layer, so readers of this tensor connect to its pin
        // 0.
        werte_[static_cast<std::size_t>(e)] = Wert{false, 0, 0, ef, {}, {}};
        bekannt_.insert(e);

        // The file's order is the build order: an operator that reads a tensor computed later is
        // refused by wert.
        for (const Tflite::Operator& op : m_.operatoren) operatorBauen(op);

        const int a = m_.ausgaenge[0];
        if (!bekannt_.count(a) || werte_[static_cast<std::size_t>(a)].konstant)
            throw Lesefehler("the output is not computed");
        eingang = ef;
        ausgang = werte_[static_cast<std::size_t>(a)].form;
        // With a fused activation this is the activation layer's name, since ausgabe stores the
        // last layer's id.
        ausgangsName = namen_.at(werte_[static_cast<std::size_t>(a)].schicht);
    }

private:
    // Stricter than wert: a layer can be connected to this operand, and callers may read form[1]
    // to form[3] without checking again.
    const Wert& schicht(const Tflite::Operator& op, std::size_t i) const {
        const Wert& w = wert(op, i);
        if (w.konstant) throw Lesefehler("a computed input is a constant");
        if (w.form.size() != 4) throw Lesefehler("a computed input is no NHWC tensor");
        return w;
    }
    const Wert& wert(const Tflite::Operator& op, std::size_t i) const {
        // A negative index is TFLite's mark for an operand left out.
        if (i >= op.eingaenge.size() || op.eingaenge[i] < 0) throw Lesefehler("operator input missing");
        const int t = op.eingaenge[i];
        const Wert& w = werte_[static_cast<std::size_t>(t)];
        if (!w.konstant && !bekannt_.count(t)) throw Lesefehler("operator input not yet computed");
        return w;
    }
    // Null means the operand is absent, which lets bias treat it as optional. A present operand
    // that is computed, int32 or still float16 is an error; float16 weights have to pass through
    // dequantisieren first.
    const Wert* konstante(const Tflite::Operator& op, std::size_t i) const {
        if (i >= op.eingaenge.size() || op.eingaenge[i] < 0) return nullptr;
        const Wert& w = werte_[static_cast<std::size_t>(op.eingaenge[i])];
        if (!w.konstant || w.zahlen.empty()) throw Lesefehler("operator weights are no float constant");
        return &w;
    }

    int schichtAnlegen(const std::string& typ, cv::dnn::LayerParams& lp, const std::vector<const Wert*>& ein) {
        std::string name = typ;
        name += "_";
        // Each layer adds one entry to namen_, so the running number keeps names unique:
        // Convolution_0, then ReLU_1.
        name += std::to_string(namen_.size());
        lp.name = name;
        lp.type = typ;
        const int id = netz_.addLayer(name, typ, lp);
        namen_[id] = name;
        // The position in ein is the input pin, so the order matters where inputs have different
        // roles, as in Scale.
        for (std::size_t k = 0; k < ein.size(); ++k)
            netz_.connect(ein[k]->schicht, ein[k]->ausgang, id, static_cast<int>(k));
        return id;
    }

    void ausgabe(const Tflite::Operator& op, int id, const std::vector<int>& form) {
        if (op.ausgaenge.size() != 1) throw Lesefehler("operator needs one output");
        const int t = op.ausgaenge[0];
        const auto& erklaert = m_.tensoren[static_cast<std::size_t>(t)].form;
        // Checks the size arithmetic of the operator methods against the shape the file declares,
        // so a wrong padding or stride rule shows up while building and not as a shifted result.
        if (erklaert != form)
            throw Lesefehler("computed shape differs from the file's: " +
                             m_.tensoren[static_cast<std::size_t>(t)].name);
        // From here on, later operators may read the tensor.
        werte_[static_cast<std::size_t>(t)] = Wert{false, id, 0, form, {}, {}};
        bekannt_.insert(t);
    }

    // A fused activation after a layer; the id of the last layer.
    int aktivierung(int id, Tflite::Aktivierung a) {
        // A stand-alone value just for the connection: schichtAnlegen reads its layer and pin, so
        // the shape can stay empty.
        const Wert vorher{false, id, 0, {}, {}, {}};
        cv::dnn::LayerParams lp;
        switch (a) {
            case Tflite::Aktivierung::keine: return id;
            case Tflite::Aktivierung::relu: return schichtAnlegen("ReLU", lp, {&vorher});
            case Tflite::Aktivierung::relu6: return schichtAnlegen("ReLU6", lp, {&vorher});
            default: throw Lesefehler("unsupported fused activation");
        }
    }

    // The matrix owns its memory, so the layer's weights outlive the vector they were copied from.
    static cv::Mat blob(const std::vector<int>& form, const std::vector<float>& werte) {
        cv::Mat m(static_cast<int>(form.size()), form.data(), CV_32F);
        std::copy(werte.begin(), werte.end(), m.ptr<float>());
        return m;
    }

    std::vector<float> bias(const Tflite::Operator& op, std::size_t i, int anzahl) const {
        const Wert* b = konstante(op, i);
        // A missing bias becomes zeros, so both convolutions can set bias_term and pass two blobs
        // in either case.
        if (!b) return std::vector<float>(static_cast<std::size_t>(anzahl), 0.0f);
        if (b->zahlen.size() != static_cast<std::size_t>(anzahl)) throw Lesefehler("bias of the wrong size");
        return b->zahlen;
    }

    // Plain and depthwise convolutions end in the same OpenCV layer type and differ in weight
    // order and group count. Sizes come from achse, the fused activation follows as its own layer,
    // and the tensor is registered with the activation's id.
    void faltung(const Tflite::Operator& op, bool tiefenweise) {
        const Wert& x = schicht(op, 0);
        const Wert* w = konstante(op, 1);
        if (!w || w->form.size() != 4) throw Lesefehler("convolution weights missing");
        const int h = x.form[1], b = x.form[2], c = x.form[3];
        const Tflite::Optionen& o = op.optionen;
        const int kh = w->form[1], kb = w->form[2];
        int aus;
        std::vector<float> gewichte;
        if (tiefenweise) {
            // The product is formed in 64 bits because the factor comes from the file and could
            // overflow an int.
            if (w->form[0] != 1 || o.tiefenFaktor < 1 || std::int64_t(w->form[3]) != std::int64_t(c) * o.tiefenFaktor)
                throw Lesefehler("depthwise weights do not fit the input");
            aus = w->form[3];
            // [1, kh, kw, aus] -> [aus, 1, kh, kw]
            gewichte.resize(w->zahlen.size());
            // For a 3 × 3 kernel and aus = 32, the weight k = 5, yy = 1, xx = 2 moves from (1 × 3
            // + 2) × 32 + 5 = 165 to (5 × 3 + 1) × 3 + 2 = 50.
            for (int k = 0; k < aus; ++k)
                for (int yy = 0; yy < kh; ++yy)
                    for (int xx = 0; xx < kb; ++xx)
                        gewichte[(static_cast<std::size_t>(k) * kh + yy) * kb + xx] =
                            w->zahlen[(static_cast<std::size_t>(yy) * kb + xx) * aus + k];
        } else {
            if (w->form[3] != c) throw Lesefehler("convolution weights do not fit the input");
            aus = w->form[0];
            // OHWI -> OIHW
            gewichte.resize(w->zahlen.size());
            // The input channel moves from the innermost to the second place. With c = 3 and a 3 ×
            // 3 kernel, k = 1, yy = 0, xx = 1, i = 2 goes from 32 to 46.
            for (int k = 0; k < aus; ++k)
                for (int yy = 0; yy < kh; ++yy)
                    for (int xx = 0; xx < kb; ++xx)
                        for (int i = 0; i < c; ++i)
                            gewichte[((static_cast<std::size_t>(k) * c + i) * kh + yy) * kb + xx] =
                                w->zahlen[((static_cast<std::size_t>(k) * kh + yy) * kb + xx) * c + i];
        }
        const Achse ay = achse(h, kh, o.strideH, o.dilatationH, o.padding);
        const Achse ax = achse(b, kb, o.strideB, o.dilatationB, o.padding);
        // The convolution pads alike at both ends; TFLite's odd pixel at the
        // end goes through a padding layer of its own.
        const Wert* quelle = &x;
        // Declared outside the branch because quelle may point to it until the convolution is
        // connected below.
        Wert gepolstert;
        Achse py = ay, px = ax;
        if (ay.vorn != ay.hinten || ax.vorn != ax.hinten) {
            cv::dnn::LayerParams pp;
            // Pairs of before and after for batch, channels, rows and columns. The 224-cell case
            // with kernel 3 and stride 2 on both axes gives 0, 0, 0, 0, 0, 1, 0, 1.
            const int raender[8] = {0, 0, 0, 0, ay.vorn, ay.hinten, ax.vorn, ax.hinten};
            pp.set("paddings", cv::dnn::DictValue::arrayInt(raender, 8));
            gepolstert = Wert{false, schichtAnlegen("Padding", pp, {&x}), 0, {}, {}, {}};
            quelle = &gepolstert;
            // Once one axis is uneven, the extra layer pads both, so the convolution must not pad
            // either again. The output sizes in ay and ax still hold.
            py.vorn = py.hinten = px.vorn = px.hinten = 0;
        }
        cv::dnn::LayerParams lp;
        lp.set("kernel_h", kh);
        lp.set("kernel_w", kb);
        lp.set("stride_h", o.strideH);
        lp.set("stride_w", o.strideB);
        lp.set("dilation_h", o.dilatationH);
        lp.set("dilation_w", o.dilatationB);
        paddingSetzen(lp, py, px);
        lp.set("num_output", aus);
        // One group per input channel keeps the channels apart, which makes the convolution
        // depthwise.
        lp.set("group", tiefenweise ? c : 1);
        lp.set("bias_term", true);
        lp.blobs.push_back(blob({aus, tiefenweise ? 1 : c, kh, kb}, gewichte));
        lp.blobs.push_back(blob({aus}, bias(op, 2, aus)));
        const int id = schichtAnlegen("Convolution", lp, {quelle});
        ausgabe(op, aktivierung(id, o.aktivierung), {1, ay.aus, ax.aus, aus});
    }

    void transponiert(const Tflite::Operator& op) {
        const Wert& x = schicht(op, 0);
        const Wert* w = konstante(op, 1);
        if (!w || w->form.size() != 4 || w->form[3] != x.form[3])
            throw Lesefehler("transposed convolution weights do not fit");
        if (op.eigeneOptionen.size() < 12) throw Lesefehler("transposed convolution options missing");
        std::int32_t p[3];
        // The options start with three int32 values: padding mode, column stride, row stride.
        // Columns come before rows here, unlike in the shapes.
        std::memcpy(p, op.eigeneOptionen.data(), 12);
        const int padding = p[0], sb = p[1], sh = p[2];
        if (sb < 1 || sh < 1 || sb > 64 || sh > 64 || (padding != 1 && padding != 2))
            throw Lesefehler("bad transposed convolution options");
        const int aus = w->form[0], kh = w->form[1], kb = w->form[2], c = w->form[3];
        const int h = x.form[1], b = x.form[2];
        // The output of the convolution that this one reverses.
        auto achseT = [&](int ein, int k, int s) {
            // Mode 1 makes the output ein × s, mode 2 lets the whole kernel stick out. With ein =
            // 16, k = 4, s = 2, mode 1 gives a = 32 and gesamt = 30 + 4 - 32 = 2, one cell cut at
            // each end.
            const int a = padding == 1 ? ein * s : (ein - 1) * s + k;
            const int gesamt = std::max((ein - 1) * s + k - a, 0);
            const int vorn = gesamt / 2, hinten = gesamt - vorn;
            // Cells still missing at the end after cropping. For ein = 16, k = 1, s = 2 the
            // kernels reach 31 cells of 32, so adj is 1. OpenCV needs it below the stride.
            const int adj = a - ((ein - 1) * s + k - vorn - hinten);
            if (adj < 0 || adj >= s) throw Lesefehler("transposed convolution size not supported");
            return std::pair<Achse, int>{Achse{a, vorn, hinten}, adj};
        };
        const auto [ay, adjH] = achseT(h, kh, sh);
        const auto [ax, adjB] = achseT(b, kb, sb);
        // OHWI -> IOHW
        std::vector<float> gewichte(w->zahlen.size());
        // A deconvolution blob starts with the input channel, so i becomes the outermost index and
        // k the second, the reverse of faltung.
        for (int k = 0; k < aus; ++k)
            for (int yy = 0; yy < kh; ++yy)
                for (int xx = 0; xx < kb; ++xx)
                    for (int i = 0; i < c; ++i)
                        gewichte[((static_cast<std::size_t>(i) * aus + k) * kh + yy) * kb + xx] =
                            w->zahlen[((static_cast<std::size_t>(k) * kh + yy) * kb + xx) * c + i];
        cv::dnn::LayerParams lp;
        lp.set("kernel_h", kh);
        lp.set("kernel_w", kb);
        lp.set("stride_h", sh);
        lp.set("stride_w", sb);
        paddingSetzen(lp, ay, ax);
        lp.set("adj_h", adjH);
        lp.set("adj_w", adjB);
        lp.set("num_output", aus);
        lp.set("bias_term", true);
        lp.blobs.push_back(blob({c, aus, kh, kb}, gewichte));
        lp.blobs.push_back(blob({aus}, bias(op, 2, aus)));
        const int id = schichtAnlegen("Deconvolution", lp, {&x});
        // This operator carries no fused activation here, so the layer's own id is registered.
        ausgabe(op, id, {1, ay.aus, ax.aus, aus});
    }

    // Uneven padding is refused and not moved to a Padding layer as in faltung: zeros added
    // beforehand would count as picture cells in the mean and could win a maximum over negative
    // values.
    void pooling(const Tflite::Operator& op, bool mittel) {
        const Wert& x = schicht(op, 0);
        const Tflite::Optionen& o = op.optionen;
        const Achse ay = achse(x.form[1], o.filterH, o.strideH, 1, o.padding);
        const Achse ax = achse(x.form[2], o.filterB, o.strideB, 1, o.padding);
        cv::dnn::LayerParams lp;
        lp.set("pool", std::string(mittel ? "ave" : "max"));
        lp.set("kernel_h", o.filterH);
        lp.set("kernel_w", o.filterB);
        lp.set("stride_h", o.strideH);
        lp.set("stride_w", o.strideB);
        paddingSetzen(lp, ay, ax);
        // Sizes must round down as in achse: 8 cells, kernel 3, stride 2 give 3, while rounding up
        // would give 4.
        lp.set("ceil_mode", false);
        // TFLite averages only the cells inside the picture.
        lp.set("ave_pool_padded_area", false);
        const int id = schichtAnlegen("Pooling", lp, {&x});
        ausgabe(op, aktivierung(id, o.aktivierung), {1, ay.aus, ax.aus, x.form[3]});
    }

    // Equal shapes go to Eltwise. Different shapes are accepted just for a product with one factor
    // per channel, which Scale computes; a sum of different shapes is refused.
    void elementweise(const Tflite::Operator& op, bool mal) {
        const Wert* a = &schicht(op, 0);
        const Wert* b = &schicht(op, 1);
        cv::dnn::LayerParams lp;
        int id;
        if (a->form == b->form) {
            lp.set("operation", std::string(mal ? "prod" : "sum"));
            id = schichtAnlegen("Eltwise", lp, {a, b});
        } else {
            // A per-channel factor: [1, 1, 1, C] times [1, H, W, C].
            if (a->form[1] == 1 && a->form[2] == 1) std::swap(a, b);
            // After the swap a is the picture and b the factor, whichever order the file used.
            // Scale expects the factor on its second pin.
            if (!mal || b->form[1] != 1 || b->form[2] != 1 || b->form[3] != a->form[3])
                throw Lesefehler("unsupported broadcast");
            // The channels are axis 1 in the layers' NCHW order, although they stand last in form.
            lp.set("axis", 1);
            lp.set("bias_term", false);
            id = schichtAnlegen("Scale", lp, {a, b});
        }
        ausgabe(op, aktivierung(id, op.optionen.aktivierung), a->form);
    }

    // The mean over a picture's rows and columns, kept as a 1 × 1 picture.
    void mittel(const Tflite::Operator& op) {
        const Wert& x = schicht(op, 0);
        const Wert& achsen = wert(op, 1);
        // The axis list has to be exactly 1, 2; the same axes in the order 2, 1 are refused.
        if (!achsen.konstant || achsen.ganze != std::vector<std::int32_t>{1, 2} || !op.optionen.dimensionenBehalten)
            throw Lesefehler("mean only over rows and columns, dimensions kept");
        cv::dnn::LayerParams lp;
        lp.set("pool", std::string("ave"));
        // A kernel as large as the picture leaves one cell per channel: 7 × 7 × 960 becomes 1 × 1
        // × 960.
        lp.set("kernel_h", x.form[1]);
        lp.set("kernel_w", x.form[2]);
        const int id = schichtAnlegen("Pooling", lp, {&x});
        ausgabe(op, id, {1, 1, 1, x.form[3]});
    }

    // For operators that work on each value alone, so the shape passes through unchanged.
    void einfach(const Tflite::Operator& op, const std::string& typ) {
        const Wert& x = schicht(op, 0);
        cv::dnn::LayerParams lp;
        ausgabe(op, schichtAnlegen(typ, lp, {&x}), x.form);
    }

    void groesseAendern(const Tflite::Operator& op) {
        const Wert& x = schicht(op, 0);
        const Wert& g = wert(op, 1);
        // The target size is read while building, rows first, and fixed in the layer; a size
        // computed by the net cannot be used.
        if (!g.konstant || g.ganze.size() != 2 || g.ganze[0] < 1 || g.ganze[1] < 1 || g.ganze[0] > 16384 ||
            g.ganze[1] > 16384)
            throw Lesefehler("resize needs a constant size");
        if (op.optionen.eckenBuendig && op.optionen.halbePixel) throw Lesefehler("resize with both corner modes");
        cv::dnn::LayerParams lp;
        lp.set("interpolation", std::string("bilinear"));
        lp.set("height", g.ganze[0]);
        lp.set("width", g.ganze[1]);
        lp.set("align_corners", op.optionen.eckenBuendig);
        lp.set("half_pixel_centers", op.optionen.halbePixel);
        const int id = schichtAnlegen("Resize", lp, {&x});
        ausgabe(op, id, {1, g.ganze[0], g.ganze[1], x.form[3]});
    }

    // Adds no layer: the half floats are widened once while building, and the target becomes an
    // ordinary float constant that konstante accepts as weights or bias.
    void dequantisieren(const Tflite::Operator& op) {
        if (op.eingaenge.size() != 1 || op.ausgaenge.size() != 1 || op.eingaenge[0] < 0)
            throw Lesefehler("bad dequantize");
        const Tflite::Tensor& t = m_.tensoren[static_cast<std::size_t>(op.eingaenge[0])];
        // Looks at the file's tensor and not at werte_, where a float16 constant has a shape but
        // no numbers.
        if (t.daten.empty() || t.typ != Tflite::Typ::float16) throw Lesefehler("only constant float16 is dequantized");
        const int ziel = op.ausgaenge[0];
        if (m_.tensoren[static_cast<std::size_t>(ziel)].form != t.form)
            throw Lesefehler("dequantize changes the shape");
        Wert& w = werte_[static_cast<std::size_t>(ziel)];
        // The target stays out of bekannt_; its konstant flag is what makes it readable and guards
        // it against a second writer.
        w = Wert{true, -1, 0, t.form, Tflite::alsFloat(t), {}};
    }

    void operatorBauen(const Tflite::Operator& op) {
        using namespace Tflite::Code;
        // Checked before any layer is added. A second writer would replace the entry in werte_,
        // and later readers would be connected to a different layer than earlier ones.
        for (int a : op.ausgaenge)
            if (bekannt_.count(a) || werte_[static_cast<std::size_t>(a)].konstant)
                throw Lesefehler("a tensor is written twice");
        switch (op.code) {
            case dequantize: return dequantisieren(op);
            case conv2d: return faltung(op, false);
            case depthwiseConv2d: return faltung(op, true);
            case averagePool2d: return pooling(op, true);
            case maxPool2d: return pooling(op, false);
            case add: return elementweise(op, false);
            case mul: return elementweise(op, true);
            case relu: return einfach(op, "ReLU");
            case relu6: return einfach(op, "ReLU6");
            case hardSwish: return einfach(op, "HardSwish");
            case logistic: return einfach(op, "Sigmoid");
            case resizeBilinear: return groesseAendern(op);
            case mean: return mittel(op);
            case custom:
                // Custom operators share one code, so the name decides.
                if (op.eigenerName == "Convolution2DTransposeBias") return transponiert(op);
                throw Lesefehler("unsupported custom operator " + op.eigenerName);
            default: throw Lesefehler("unsupported operator " + std::to_string(op.code));
        }
    }

    const Tflite::Modell& m_;
    cv::dnn::Net& netz_;
    // One entry per tensor of the file, never resized after construction, so the references and
    // pointers the operator methods hold stay valid while outputs are entered.
    std::vector<Wert> werte_;
    // Tensors that have a layer behind them: the input and the outputs registered so far.
    // Constants are not in it.
    std::set<int> bekannt_;
    // Layer ids with their names, without the built-in input layer. Its size also numbers the next
    // layer.
    std::map<int, std::string> namen_;
};

}  // namespace sicht_netz

namespace sicht_netz {

// Owns the finished net and runs it. The model is read during construction alone, since the
// weights are copied into the layers, so it need not outlive the constructor.
class OpenCVNetz final : public Sicht::Netz {
public:
    OpenCVNetz(const Tflite::Modell& modell, std::vector<int>& eingang, std::vector<int>& ausgang) {
        try {
            Bauer(modell, netz_).bauen(eingang, ausgang, ausgangName_);
            netz_.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
            netz_.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
        } catch (const cv::Exception& e) {
            // OpenCV's errors become the builder's own error type, so a caller handles one kind of
            // failure for a model that cannot be built.
            throw Tflite::Lesefehler(std::string("net not built: ") + e.what());
        }
    }

    // Expects c × h × b values in channel-first order and returns the output flat, also channel
    // first. The shapes reported by the constructor are NHWC, so the caller has to reorder between
    // the two. A run changes the net's internal state, so one object must not run on two threads
    // at once.
    std::vector<float> vorwaerts(const std::vector<float>& nchw, int c, int h, int b) override {
        const int form[4] = {1, c, h, b};
        cv::Mat eingabe(4, form, CV_32F);
        std::copy(nchw.begin(), nchw.end(), eingabe.ptr<float>());
        netz_.setInput(eingabe, "eingang");
        const cv::Mat aus = netz_.forward(ausgangName_);
        if (aus.type() != CV_32F) throw std::runtime_error("net output of the wrong size");
        const float* a = aus.ptr<float>();
        // Copied out because the matrix may share memory that the net uses again on the next run.
        return std::vector<float>(a, a + aus.total());
    }

private:
    cv::dnn::Net netz_;
    std::string ausgangName_;
};

}  // namespace sicht_netz

// Fills eingang and ausgang with the NHWC shapes of the input and output; a model that cannot be
// translated leaves as a Lesefehler, not as a null pointer.
std::unique_ptr<Sicht::Netz> sichtNetzBauen(const Tflite::Modell& modell, std::vector<int>& eingang,
                                            std::vector<int>& ausgang) {
    return std::make_unique<sicht_netz::OpenCVNetz>(modell, eingang, ausgang);
}
