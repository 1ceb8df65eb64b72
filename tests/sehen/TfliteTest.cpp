// The TFLite reader and the DNN net built from it: a small graph written in
// the test with every operator the segmentation uses, computed by the net
// and by a plain reference tensor by tensor; broken files (cut short, bytes
// changed, offsets and indices out of range, unknown operators) give a
// reading error and never a read outside the file; the segmentation models
// themselves layer by layer against the reference.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "Segmentierung.h"
#include "TfliteModell.h"
#include "TfliteNetz.h"
#include "TfliteReferenz.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- a small FlatBuffers writer, front to back (children after parents) ----

struct Tab;
using TabP = std::shared_ptr<Tab>;

// art says which of the members below counts. A scalar is stored inside its table; the other kinds
// lie elsewhere in the file and the table holds an offset to them.
struct Feld {
    enum class Art { skalar, tabelle, tabellen, ganze, bytes } art = Art::skalar;
    Bytes roh;  // a scalar's bytes (1, 4 or 8)
    TabP tab;
    std::vector<TabP> tabs;
    std::vector<std::int32_t> ganze;
    Bytes bytes;
};

struct Tab {
    // The index is the field's number in the schema. An empty entry means the field is absent from
    // the file, so a reader falls back to the schema's default.
    std::vector<std::optional<Feld>> felder;
    Tab& setze(std::size_t i, Feld f) {
        if (felder.size() <= i) felder.resize(i + 1);
        felder[i] = std::move(f);
        return *this;
    }
};

// The width in the file is sizeof(T), so the caller must name the schema's exact type. The bytes
// are copied in the machine's order, which has to be little-endian as in the format.
template <class T>
Feld skalar(T v) {
    Feld f;
    f.roh.resize(sizeof(T));
    std::memcpy(f.roh.data(), &v, sizeof(T));
    return f;
}
Feld tabelle(TabP t) {
    Feld f;
    f.art = Feld::Art::tabelle;
    f.tab = std::move(t);
    return f;
}
Feld tabellen(std::vector<TabP> t) {
    Feld f;
    f.art = Feld::Art::tabellen;
    f.tabs = std::move(t);
    return f;
}
Feld ganze(std::vector<std::int32_t> v) {
    Feld f;
    f.art = Feld::Art::ganze;
    f.ganze = std::move(v);
    return f;
}
Feld bytes(Bytes b) {
    Feld f;
    f.art = Feld::Art::bytes;
    f.bytes = std::move(b);
    return f;
}
Feld text(const std::string& s) { return bytes(Bytes(s.begin(), s.end())); }

class Schreiber {
public:
    // The first 8 bytes are reserved for the root offset and the file identifier. The offset is
    // filled in last, because the root's position is known only once tabelle has placed its vtable
    // before it.
    Bytes fertig(const Tab& wurzel) {
        aus_.assign(8, 0);
        std::memcpy(aus_.data() + 4, "TFL3", 4);
        const std::uint32_t w = static_cast<std::uint32_t>(tabelle(wurzel));
        std::memcpy(aus_.data(), &w, 4);
        return aus_;
    }

private:
    void ausrichten() {
        while (aus_.size() % 4) aus_.push_back(0);
    }
    void u32(std::uint32_t v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        aus_.insert(aus_.end(), p, p + 4);
    }
    void u16(std::uint16_t v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        aus_.insert(aus_.end(), p, p + 2);
    }
    // An offset counts from its own place, not from the file's start: a reference at 24 to a
    // target at 60 stores 36. It is unsigned, so the target must come after the place, which is
    // why children are written after their parents.
    void verweis(std::size_t stelle, std::size_t ziel) {
        const std::uint32_t d = static_cast<std::uint32_t>(ziel - stelle);
        std::memcpy(aus_.data() + stelle, &d, 4);
    }
    // Appends the child and returns the position its reference has to point at. For a table this
    // is the object and not p, because tabelle writes the vtable first.
    std::size_t kind(const Feld& f) {
        ausrichten();
        const std::size_t p = aus_.size();
        switch (f.art) {
            case Feld::Art::tabelle:
                return tabelle(*f.tab);
            case Feld::Art::tabellen: {
                u32(static_cast<std::uint32_t>(f.tabs.size()));
                // The slots must lie side by side right after the count, so they are reserved
                // before the tables are appended and then patched one at a time; slot k is at p +
                // 4 + 4 * k.
                for (std::size_t k = 0; k < f.tabs.size(); ++k) u32(0);
                for (std::size_t k = 0; k < f.tabs.size(); ++k) verweis(p + 4 + 4 * k, tabelle(*f.tabs[k]));
                return p;
            }
            case Feld::Art::ganze:
                u32(static_cast<std::uint32_t>(f.ganze.size()));
                for (std::int32_t v : f.ganze) u32(static_cast<std::uint32_t>(v));
                return p;
            case Feld::Art::bytes:
                u32(static_cast<std::uint32_t>(f.bytes.size()));
                aus_.insert(aus_.end(), f.bytes.begin(), f.bytes.end());
                return p;
            case Feld::Art::skalar:
                break;
        }
        return p;
    }
    // Writes the vtable, then the object, then the children. The vtable holds its own size, the
    // object's size and one 16-bit position per field, 0 for an absent one. With just fields 0 and
    // 3 set to small scalars, it is 4 + 2 * 4 = 12 bytes long with positions 4, 0, 0, 8, and the
    // object takes 12 bytes.
    std::size_t tabelle(const Tab& t) {
        ausrichten();
        const std::size_t vt = aus_.size();
        std::vector<std::uint16_t> lage(t.felder.size(), 0);
        // Fields start at 4 because the object's first four bytes hold the distance back to the
        // vtable.
        std::uint16_t pos = 4;
        for (std::size_t i = 0; i < t.felder.size(); ++i) {
            if (!t.felder[i]) continue;
            lage[i] = pos;
            const std::size_t breite = t.felder[i]->art == Feld::Art::skalar ? t.felder[i]->roh.size() : 4;
            // Even a one-byte scalar takes four bytes, which keeps the offsets after it on
            // multiples of 4.
            pos = static_cast<std::uint16_t>(pos + (breite < 4 ? 4 : breite));
        }
        u16(static_cast<std::uint16_t>(4 + 2 * t.felder.size()));
        u16(pos);
        for (std::uint16_t l : lage) u16(l);
        ausrichten();
        const std::size_t obj = aus_.size();
        u32(static_cast<std::uint32_t>(obj - vt));
        aus_.resize(obj + pos, 0);
        for (std::size_t i = 0; i < t.felder.size(); ++i)
            if (t.felder[i] && t.felder[i]->art == Feld::Art::skalar)
                std::memcpy(aus_.data() + obj + lage[i], t.felder[i]->roh.data(), t.felder[i]->roh.size());
        // kind may reallocate aus_, so positions and not pointers are held across the call;
        // verweis fetches data() afterwards.
        for (std::size_t i = 0; i < t.felder.size(); ++i)
            if (t.felder[i] && t.felder[i]->art != Feld::Art::skalar) verweis(obj + lage[i], kind(*t.felder[i]));
        return obj;
    }
    Bytes aus_;
};

// A model under construction.
class Bau {
public:
    // Buffer 0 stays empty: a tensor without data leaves its buffer field unset, which reads as 0
    // and so means no data.
    Bau() { puffer_.push_back(std::make_shared<Tab>()); }

    // Returns the tensor's index for use in op and datei. Without daten it is a tensor to be fed
    // or computed, and halb has no effect. The number of values is not compared with form, which
    // the test of wrongly sized weights relies on.
    int tensor(std::vector<int> form, const std::vector<float>& daten = {}, bool halb = false) {
        auto t = std::make_shared<Tab>();
        t->setze(0, ganze(std::vector<std::int32_t>(form.begin(), form.end())));
        t->setze(3, text("t" + std::to_string(tensoren_.size())));
        if (!daten.empty()) {
            Bytes b;
            for (float v : daten) {
                if (halb) {
                    const std::uint16_t h = zuHalb(v);
                    b.insert(b.end(), {std::uint8_t(h & 0xff), std::uint8_t(h >> 8)});
                } else {
                    std::uint8_t q[4];
                    std::memcpy(q, &v, 4);
                    b.insert(b.end(), q, q + 4);
                }
            }
            t->setze(1, skalar<std::int8_t>(halb ? 1 : 0));
            // The size is taken before push_back, so it is the index of the buffer added next.
            t->setze(2, skalar<std::uint32_t>(static_cast<std::uint32_t>(puffer_.size())));
            puffer_.push_back(std::make_shared<Tab>());
            puffer_.back()->setze(0, bytes(std::move(b)));
        }
        tensoren_.push_back(t);
        return static_cast<int>(tensoren_.size()) - 1;
    }
    int ganzTensor(std::vector<std::int32_t> werte) {
        auto t = std::make_shared<Tab>();
        t->setze(0, ganze({static_cast<std::int32_t>(werte.size())}));
        t->setze(1, skalar<std::int8_t>(2));
        t->setze(2, skalar<std::uint32_t>(static_cast<std::uint32_t>(puffer_.size())));
        Bytes b(werte.size() * 4);
        std::memcpy(b.data(), werte.data(), b.size());
        puffer_.push_back(std::make_shared<Tab>());
        puffer_.back()->setze(0, bytes(std::move(b)));
        tensoren_.push_back(t);
        return static_cast<int>(tensoren_.size()) - 1;
    }
    void op(int code, std::vector<int> ein, std::vector<int> aus, int optTyp = 0, TabP opt = nullptr, Bytes eigene = {},
            const std::string& eigenerName = "") {
        // Operators of the same kind share one code entry; the name is part of the key because
        // custom operators all have the same number.
        const std::string schluessel = std::to_string(code) + eigenerName;
        if (!codeNr_.count(schluessel)) {
            auto c = std::make_shared<Tab>();
            // This one-byte field cannot hold codes above 127 and is capped there; field 3 carries
            // the full number.
            c->setze(0, skalar<std::int8_t>(static_cast<std::int8_t>(std::min(code, 127))));
            if (!eigenerName.empty()) c->setze(1, text(eigenerName));
            c->setze(3, skalar<std::int32_t>(code));
            codeNr_[schluessel] = static_cast<std::uint32_t>(codes_.size());
            codes_.push_back(c);
        }
        auto o = std::make_shared<Tab>();
        o->setze(0, skalar<std::uint32_t>(codeNr_[schluessel]));
        o->setze(1, ganze(std::vector<std::int32_t>(ein.begin(), ein.end())));
        o->setze(2, ganze(std::vector<std::int32_t>(aus.begin(), aus.end())));
        // The kind and the table of the options go together: a null opt leaves both out, while an
        // empty table is present with its fields at their defaults.
        if (opt) {
            o->setze(3, skalar<std::uint8_t>(static_cast<std::uint8_t>(optTyp)));
            o->setze(4, tabelle(opt));
        }
        if (!eigene.empty()) o->setze(5, bytes(std::move(eigene)));
        ops_.push_back(o);
    }
    Bytes datei(int eingang, int ausgang) const {
        auto g = std::make_shared<Tab>();
        g->setze(0, tabellen(tensoren_)).setze(1, ganze({eingang})).setze(2, ganze({ausgang})).setze(3, tabellen(ops_));
        Tab m;
        m.setze(0, skalar<std::uint32_t>(3)).setze(1, tabellen(codes_)).setze(2, tabellen({g})).setze(4, tabellen(puffer_));
        return Schreiber().fertig(m);
    }

    static std::uint16_t zuHalb(float v) {
        // Exact for the values the test uses (small multiples of 1/64).
        if (v == 0.0f) return 0;
        const std::uint16_t vz = v < 0 ? 0x8000 : 0;
        float a = std::fabs(v);
        int e = 0;
        const float m = std::frexp(a, &e);  // a = m · 2^e, m in [0.5, 1)
        // The half format wants 1.f · 2^(e - 1) instead of m · 2^e, hence m * 2 - 1 for the
        // fraction and e - 1 plus the bias of 15. For 0.375, m = 0.75 and e = -1 give a fraction
        // of 512 and an exponent of 13, together 0x3600.
        const int mant = static_cast<int>(std::lround((m * 2.0f - 1.0f) * 1024.0f));
        return static_cast<std::uint16_t>(vz | ((e - 1 + 15) << 10) | (mant & 0x3ff));
    }

private:
    // A position in these lists is the number the file refers to, so entries may be appended but
    // not moved or removed.
    std::vector<TabP> tensoren_, ops_, codes_, puffer_;
    std::map<std::string, std::uint32_t> codeNr_;
};

TabP optionen(std::vector<std::pair<std::size_t, Feld>> felder) {
    auto t = std::make_shared<Tab>();
    for (auto& [i, f] : felder) t->setze(i, std::move(f));
    return t;
}

std::vector<float> werte(std::size_t n, std::uint32_t saat, float skala = 0.25f) {
    std::mt19937 g(saat);
    std::uniform_int_distribution<int> d(-32, 32);
    std::vector<float> v(n);
    // With the default skala the factor is 1, which leaves multiples of 1/64 from -0.5 to 0.5, all
    // exact in float16. The fixed seed makes the values repeat from run to run.
    for (float& x : v) x = static_cast<float>(d(g)) / 64.0f * skala * 4.0f;
    return v;
}

// Every operator of the segmentation once: a strided convolution with uneven
// padding, hard-swish, a float16 depthwise convolution with a depth
// multiplier (dequantised), ReLU, a pointwise convolution with fused ReLU6,
// a squeeze block (mean, 1 × 1 convolutions, sigmoid, per-channel multiply),
// an add, average and max pooling, a bilinear resize with half-pixel centres
// and the transposed convolution with bias.
struct Kleingraph {
    Bytes datei;
    int eingang = 0, ausgang = 0;
};

// The test looks operators up by position, so adding or moving one here shifts the indices it
// checks. An operator is added after those that produce its inputs, as the reference needs.
Kleingraph kleingraph() {
    Bau b;
    Kleingraph k;
    k.eingang = b.tensor({1, 8, 10, 3});
    // wForm is {outputs, rows, columns, inputs}; padding 0 means SAME, 1 VALID. aus is no channel
    // count: it varies the seeds so that the layers get different weights, 1 * 7 + 2 = 9 for the
    // first and 2 * 7 + 1 = 15 for the second.
    const auto conv = [&](int x, std::vector<int> wForm, int aus, std::vector<int> ausForm, int padding, int stride, int akt) {
        std::size_t n = 1;
        for (int d : wForm) n *= static_cast<std::size_t>(d);
        const int w = b.tensor(wForm, werte(n, static_cast<std::uint32_t>(aus * 7 + stride)));
        const int bias = b.tensor({wForm[0]}, werte(static_cast<std::size_t>(wForm[0]), 99u + static_cast<std::uint32_t>(aus)));
        const int y = b.tensor(ausForm);
        b.op(Tflite::Code::conv2d, {x, w, bias}, {y}, 1,
             optionen({{0, skalar<std::int8_t>(static_cast<std::int8_t>(padding))},
                       {1, skalar<std::int32_t>(stride)},
                       {2, skalar<std::int32_t>(stride)},
                       {3, skalar<std::int8_t>(static_cast<std::int8_t>(akt))}}));
        return y;
    };
    // 8 × 10 at stride 2 becomes 4 × 5; the 3 × 3 kernel then needs one row and one column of
    // padding, which go to the bottom and the right.
    const int c1 = conv(k.eingang, {4, 3, 3, 3}, 1, {1, 4, 5, 4}, 0, 2, 0);
    const int hs = b.tensor({1, 4, 5, 4});
    b.op(Tflite::Code::hardSwish, {c1}, {hs});
    // Depthwise, float16 weights through DEQUANTIZE, multiplier 2.
    const int wHalb = b.tensor({1, 3, 3, 8}, werte(72, 5), true);
    const int wVoll = b.tensor({1, 3, 3, 8});
    b.op(Tflite::Code::dequantize, {wHalb}, {wVoll});
    const int dBias = b.tensor({8}, werte(8, 6));
    const int dw = b.tensor({1, 4, 5, 8});
    // 4 input channels times the multiplier 2 give the 8 outputs. The padding field is left out
    // and defaults to SAME, so 4 × 5 stays.
    b.op(Tflite::Code::depthwiseConv2d, {hs, wVoll, dBias}, {dw}, 2,
         optionen({{1, skalar<std::int32_t>(1)}, {2, skalar<std::int32_t>(1)}, {3, skalar<std::int32_t>(2)}}));
    // re is read twice, by the pointwise convolution and by the later add, so the net has to keep
    // it beyond its first use.
    const int re = b.tensor({1, 4, 5, 8});
    b.op(Tflite::Code::relu, {dw}, {re});
    const int pw = conv(re, {8, 1, 1, 8}, 2, {1, 4, 5, 8}, 1, 1, 3);  // fused ReLU6
    // Squeeze: mean over rows and columns, two 1 × 1 convolutions, sigmoid, multiply.
    const int achsen = b.ganzTensor({1, 2});
    const int mittel = b.tensor({1, 1, 1, 8});
    b.op(Tflite::Code::mean, {pw, achsen}, {mittel}, 27, optionen({{0, skalar<std::uint8_t>(1)}}));
    const int s1 = conv(mittel, {4, 1, 1, 8}, 3, {1, 1, 1, 4}, 1, 1, 1);  // fused ReLU
    const int s2 = conv(s1, {8, 1, 1, 4}, 4, {1, 1, 1, 8}, 1, 1, 0);
    const int sig = b.tensor({1, 1, 1, 8});
    b.op(Tflite::Code::logistic, {s2}, {sig});
    const int mal = b.tensor({1, 4, 5, 8});
    b.op(Tflite::Code::mul, {pw, sig}, {mal}, 21, optionen({}));
    const int plus = b.tensor({1, 4, 5, 8});
    b.op(Tflite::Code::add, {mal, re}, {plus}, 11, optionen({}));
    // Average pooling over 2 × 2 with stride 1 (VALID), then max pooling 3 × 3, SAME.
    const int avg = b.tensor({1, 3, 4, 8});
    // Without padding, 4 - 2 + 1 = 3 rows and 5 - 2 + 1 = 4 columns remain.
    b.op(Tflite::Code::averagePool2d, {plus}, {avg}, 5,
         optionen({{0, skalar<std::int8_t>(1)},
                   {1, skalar<std::int32_t>(1)},
                   {2, skalar<std::int32_t>(1)},
                   {3, skalar<std::int32_t>(2)},
                   {4, skalar<std::int32_t>(2)}}));
    const int mx = b.tensor({1, 3, 4, 8});
    b.op(Tflite::Code::maxPool2d, {avg}, {mx}, 5,
         optionen({{1, skalar<std::int32_t>(1)}, {2, skalar<std::int32_t>(1)}, {3, skalar<std::int32_t>(3)}, {4, skalar<std::int32_t>(3)}}));
    // Bilinear resize to 6 × 7 with half-pixel centres.
    const int groesse = b.ganzTensor({6, 7});
    // Rows double, but columns go from 4 to 7, so a scale that is no whole number is covered as
    // well.
    const int rs = b.tensor({1, 6, 7, 8});
    b.op(Tflite::Code::resizeBilinear, {mx, groesse}, {rs}, 15, optionen({{3, skalar<std::uint8_t>(1)}}));
    // The transposed convolution: 2 × 2, stride 2, SAME, bias.
    const int tw = b.tensor({2, 2, 2, 8}, werte(64, 11));
    const int tb = b.tensor({2}, werte(2, 12));
    k.ausgang = b.tensor({1, 12, 14, 2});
    Bytes eigene(12);
    const std::int32_t p[3] = {1, 2, 2};
    std::memcpy(eigene.data(), p, 12);
    b.op(Tflite::Code::custom, {rs, tw, tb}, {k.ausgang}, 0, nullptr, eigene, "Convolution2DTransposeBias");
    k.datei = b.datei(k.eingang, k.ausgang);
    return k;
}

// The net's output against the reference's for an input of the model's
// shape; the largest difference relative to the largest value (at least 1).
double abweichung(const Tflite::Modell& m, std::uint32_t saat) {
    const auto& form = m.tensoren[static_cast<std::size_t>(m.eingaenge[0])].form;
    std::size_t n = 1;
    for (int d : form) n *= static_cast<std::size_t>(d);
    std::mt19937 g(saat);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    std::vector<float> ein(n);
    for (float& v : ein) v = u(g);
    TfliteNetz netz(m);
    const std::vector<float> aus = netz.rechnen(ein);
    // auto copies the vector out of the temporary map; a reference would dangle after this line.
    const auto ref = TfliteReferenz::rechnen(m, ein).at(m.ausgaenge[0]).w;
    EXPECT_EQ(aus.size(), ref.size());
    double gross = 1.0, diff = 0.0;
    // EXPECT_EQ above goes on after a difference in size, so the loop stops at the shorter vector.
    for (std::size_t i = 0; i < ref.size() && i < aus.size(); ++i) {
        gross = std::max(gross, double(std::abs(ref[i])));
        diff = std::max(diff, double(std::abs(aus[i] - ref[i])));
    }
    return diff / gross;
}

// Each tensor of the model as the output of a net cut after its operator.
void schichtweise(const Tflite::Modell& m, std::size_t schritt) {
    const auto& form = m.tensoren[static_cast<std::size_t>(m.eingaenge[0])].form;
    std::size_t n = 1;
    for (int d : form) n *= static_cast<std::size_t>(d);
    std::vector<float> ein(n);
    std::mt19937 g(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (float& v : ein) v = u(g);
    // One run of the reference gives all tensors, while the net is built anew for each cut.
    const auto ref = TfliteReferenz::rechnen(m, ein);
    std::vector<std::size_t> stellen;
    for (std::size_t k = 0; k < m.operatoren.size(); k += schritt) stellen.push_back(k);
    // A step may miss the last operator, which is then added: of 16 operators, step 5 reaches 15
    // by itself, step 6 stops at 12. schritt must be above 0 and the model must have an operator.
    if (stellen.back() + 1 != m.operatoren.size()) stellen.push_back(m.operatoren.size() - 1);
    for (const std::size_t k : stellen) {
        if (m.operatoren[k].code == Tflite::Code::dequantize) continue;
        // Just the operators and outputs are cut in the copy; the tensor list stays whole, so the
        // indices remain valid.
        Tflite::Modell teil = m;
        teil.operatoren.resize(k + 1);
        teil.ausgaenge = {m.operatoren[k].ausgaenge[0]};
        TfliteNetz netz(teil);
        const auto aus = netz.rechnen(ein);
        const auto& r = ref.at(teil.ausgaenge[0]).w;
        // ASSERT leaves the function on a difference in size, so the loop below may index both
        // vectors.
        ASSERT_EQ(aus.size(), r.size()) << "operator " << k;
        double gross = 1.0, diff = 0.0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            gross = std::max(gross, double(std::abs(r[i])));
            diff = std::max(diff, double(std::abs(aus[i] - r[i])));
        }
        EXPECT_LE(diff / gross, 1e-4) << "operator " << k << " (code " << m.operatoren[k].code << ")";
    }
}

Bytes lies(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    // These iterators read raw bytes without skipping white space. A file that cannot be opened
    // gives an empty vector, which the caller checks for.
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Reading (and building, when reading works) either succeeds or reports a
// reading error; nothing else may happen.
void nurLesefehler(const Bytes& datei, bool bauen) {
    try {
        const Tflite::Modell m = Tflite::lesen(datei);
        if (bauen) TfliteNetz netz(m);
    } catch (const Tflite::Lesefehler&) {
    } catch (const std::exception& e) {
        // Other standard exceptions count as failures, for example a std::bad_alloc from a huge
        // count or a std::out_of_range.
        ADD_FAILURE() << "not a reading error: " << e.what();
    }
}

}  // namespace

TEST(Tflite, KleingraphWieDieReferenz) {
    const Kleingraph k = kleingraph();
    const Tflite::Modell m = Tflite::lesen(k.datei);
    // ASSERT, because fixed positions are read below: 0 is the strided convolution, 3 the
    // depthwise one, 5 the pointwise one with ReLU6 and 14 the resize.
    ASSERT_EQ(m.operatoren.size(), 16u);
    EXPECT_EQ(m.operatoren.back().eigenerName, "Convolution2DTransposeBias");
    EXPECT_EQ(m.operatoren[0].optionen.strideB, 2);
    EXPECT_EQ(m.operatoren[3].optionen.tiefenFaktor, 2);
    EXPECT_EQ(m.operatoren[5].optionen.aktivierung, Tflite::Aktivierung::relu6);
    EXPECT_TRUE(m.operatoren[14].optionen.halbePixel);
    EXPECT_EQ(m.tensoren[static_cast<std::size_t>(k.ausgang)].form, (std::vector<int>{1, 12, 14, 2}));
    for (std::uint32_t saat : {1u, 2u}) EXPECT_LE(abweichung(m, saat), 1e-4);
    schichtweise(m, 1);
}

TEST(Tflite, HalbeGenauigkeit) {
    // Besides plain values, the cases hold a negative number, a fraction that float16 rounds, the
    // smallest subnormal (2^-24) and the largest finite value.
    const std::pair<std::uint16_t, float> faelle[] = {{0x0000, 0.0f},        {0x3c00, 1.0f},      {0xc000, -2.0f},
                                                      {0x3555, 0.333251953f}, {0x0001, 5.96046448e-8f}, {0x7bff, 65504.0f}};
    for (const auto& [h, f] : faelle) EXPECT_FLOAT_EQ(Tflite::halbZuFloat(h), f) << h;
    EXPECT_TRUE(std::isinf(Tflite::halbZuFloat(0x7c00)));
    EXPECT_TRUE(std::isnan(Tflite::halbZuFloat(0x7e00)));
}

TEST(Tflite, KaputteDateienSindLesefehler) {
    const Kleingraph k = kleingraph();
    // Cut short at every length.
    for (std::size_t n = 0; n < k.datei.size(); n += 3) nurLesefehler(Bytes(k.datei.begin(), k.datei.begin() + n), false);
    // Single bytes changed, and the net built from what still reads.
    std::mt19937 g(7);
    for (int i = 0; i < 1500; ++i) {
        Bytes d = k.datei;
        // The root offset and the identifier in bytes 0 to 7 are spared, so that the change falls
        // in the tables, vectors and data behind them; both are tested on their own below.
        const std::size_t stelle = 8 + g() % (d.size() - 8);
        d[stelle] = static_cast<std::uint8_t>(g());
        nurLesefehler(d, i % 5 == 0);
    }
    // Chosen faults.
    const auto setze32 = [](Bytes d, std::size_t stelle, std::uint32_t v) {
        std::memcpy(d.data() + stelle, &v, 4);
        return d;
    };
    EXPECT_THROW(Tflite::lesen(setze32(k.datei, 0, 0xfffffff0u)), Tflite::Lesefehler);           // root beyond the end
    // The first position past the end, to test the bound itself.
    EXPECT_THROW(Tflite::lesen(setze32(k.datei, 0, static_cast<std::uint32_t>(k.datei.size()))), Tflite::Lesefehler);
    Bytes fremd = k.datei;
    std::memcpy(fremd.data() + 4, "TFL2", 4);
    EXPECT_THROW(Tflite::lesen(fremd), Tflite::Lesefehler);
    EXPECT_THROW(Tflite::lesen(Bytes{}), Tflite::Lesefehler);
}

TEST(Tflite, FalscheGraphenSindLesefehler) {
    // An operator the net does not know.
    {
        Bau b;
        const int x = b.tensor({1, 4, 4, 2}), y = b.tensor({1, 4, 4, 2});
        b.op(2 /* CONCATENATION */, {x}, {y});
        // Whether reading or building refuses the graph is left open here, as both stand inside
        // the check; where just lesen is called below, the reader itself must refuse.
        EXPECT_THROW(TfliteNetz(Tflite::lesen(b.datei(x, y))), Tflite::Lesefehler);
    }
    // A custom operator of another name.
    {
        Bau b;
        const int x = b.tensor({1, 4, 4, 2}), y = b.tensor({1, 4, 4, 2});
        b.op(Tflite::Code::custom, {x}, {y}, 0, nullptr, Bytes(12, 0), "Unbekannt");
        EXPECT_THROW(TfliteNetz(Tflite::lesen(b.datei(x, y))), Tflite::Lesefehler);
    }
    // A tensor index beyond the list.
    {
        Bau b;
        const int x = b.tensor({1, 4, 4, 2}), y = b.tensor({1, 4, 4, 2});
        b.op(Tflite::Code::relu, {x + 10}, {y});
        EXPECT_THROW(Tflite::lesen(b.datei(x, y)), Tflite::Lesefehler);
    }
    // Weights of the wrong size for their shape.
    {
        Bau b;
        const int x = b.tensor({1, 4, 4, 2});
        // The shape asks for 2 * 1 * 1 * 2 = 4 floats or 16 bytes; three values make 12.
        const int w = b.tensor({2, 1, 1, 2}, {1.0f, 2.0f, 3.0f});
        const int y = b.tensor({1, 4, 4, 2});
        b.op(Tflite::Code::conv2d, {x, w}, {y}, 1, optionen({{1, skalar<std::int32_t>(1)}, {2, skalar<std::int32_t>(1)}}));
        EXPECT_THROW(Tflite::lesen(b.datei(x, y)), Tflite::Lesefehler);
    }
    // A declared shape that the operator does not give, and a stride of 0.
    {
        Bau b;
        const int x = b.tensor({1, 4, 4, 2});
        const int w = b.tensor({2, 1, 1, 2}, {1.0f, 2.0f, 3.0f, 4.0f});
        // A 1 × 1 kernel at stride 1 keeps 4 × 4, so the 5 columns declared here contradict the
        // operator; the weights have the right size to leave this as the one fault.
        const int y = b.tensor({1, 4, 5, 2});
        b.op(Tflite::Code::conv2d, {x, w}, {y}, 1, optionen({{1, skalar<std::int32_t>(1)}, {2, skalar<std::int32_t>(1)}}));
        EXPECT_THROW(TfliteNetz(Tflite::lesen(b.datei(x, y))), Tflite::Lesefehler);
        Bau c;
        const int x2 = c.tensor({1, 4, 4, 2});
        const int w2 = c.tensor({2, 1, 1, 2}, {1.0f, 2.0f, 3.0f, 4.0f});
        const int y2 = c.tensor({1, 4, 4, 2});
        // Without stride fields the strides read as 0. The declared output would fit a stride of
        // 1, so the stride is what has to be refused.
        c.op(Tflite::Code::conv2d, {x2, w2}, {y2}, 1, optionen({}));
        EXPECT_THROW(TfliteNetz(Tflite::lesen(c.datei(x2, y2))), Tflite::Lesefehler);
    }
    // A tensor larger than any picture the net is for.
    {
        Bau b;
        // 2^14 * 2^14 * 3 is about 805 million values, 3 GiB as floats. The tensor has no data, so
        // the file stays small and the shape alone must give it away.
        const int x = b.tensor({1, 1 << 14, 1 << 14, 3}), y = b.tensor({1, 1 << 14, 1 << 14, 3});
        b.op(Tflite::Code::relu, {x}, {y});
        EXPECT_THROW(Tflite::lesen(b.datei(x, y)), Tflite::Lesefehler);
    }
}

// The segmentation models as the set-up fetched them: read, every operator
// known; the landscape model's tensors (every 23rd operator's and the
// output) as the reference has them.
TEST(Tflite, SegmentierungsmodelleSchichtweise) {
    for (const char* name : {Segmentierung::kQuadratisch, Segmentierung::kQuer}) {
        const Bytes d = lies(Segmentierung::ordner() / name);
        // A missing model fails the test here instead of being skipped.
        ASSERT_FALSE(d.empty()) << name << " missing (scripts/setup.sh fetches it)";
        const Tflite::Modell m = Tflite::lesen(d);
        EXPECT_GT(m.operatoren.size(), 200u);
        EXPECT_EQ(m.tensoren[static_cast<std::size_t>(m.eingaenge[0])].form[3], 3);
        // The reference is slow: the smaller model only, the last tensor among them.
        if (name == std::string(Segmentierung::kQuer))
            schichtweise(m, 23);
        else TfliteNetz netz(m);
    }
}
