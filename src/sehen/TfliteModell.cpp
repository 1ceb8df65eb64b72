/*
 * Parses the bytes of a TFLite file, a FlatBuffer, into a `Modell`. `lesen` walks from the root
 * table to the buffers, the operator codes and then the first subgraph; the order matters because
 * tensors name buffers by index, and operators name codes and tensors. `Puffer` checks the range
 * of each typed read, and `Tabelle` finds fields through a table's vtable on top of it. Malformed
 * input ends in a `Lesefehler` instead of a partial model. `alsFloat` turns a tensor's constant
 * data into floats and checks its size again.
 */
#include "TfliteModell.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Tflite {

namespace tflite_lesen {

// FlatBuffers over a byte array, every access checked. Offsets are held as
// 64-bit values so that no sum of file values can wrap.
class Puffer {
public:
    // Holds a reference, not a copy: the byte vector must outlive this object, and this object
    // must outlive the tables that point to it.
    explicit Puffer(const std::vector<std::uint8_t>& b) : b_(b), n_(static_cast<std::int64_t>(b.size())) {}

    void pruefen(std::int64_t o, std::int64_t laenge, const char* was) const {
        // Subtracting from `n_` avoids a sum that could overflow. With 100 bytes, 4 bytes at 96
        // pass (4 ≤ 4) and 4 bytes at 97 fail (4 > 3); an empty range at 100 is allowed.
        if (o < 0 || laenge < 0 || o > n_ || laenge > n_ - o) throw Lesefehler(std::string("offset outside the file: ") + was);
    }
    template <class T>
    T lies(std::int64_t o, const char* was) const {
        pruefen(o, sizeof(T), was);
        T v;
        // Copied rather than cast, because a file position need not be aligned for T. The bytes
        // are taken in the machine's own order, so this fits the little-endian format only on a
        // little-endian machine.
        std::memcpy(&v, b_.data() + o, sizeof(T));
        return v;
    }
    std::int64_t groesse() const { return n_; }
    // Does no check of its own; the range must have gone through `pruefen` first, as `vektor`
    // does.
    const std::uint8_t* daten(std::int64_t o) const { return b_.data() + o; }

private:
    const std::vector<std::uint8_t>& b_;
    std::int64_t n_;
};

struct Vektor {
    std::int64_t anfang = 0;  // first element
    std::int64_t anzahl = 0;
};

class Tabelle {
public:
    Tabelle(const Puffer& p, std::int64_t o, const char* was) : p_(&p), o_(o) {
        // A table starts with the signed distance back to its vtable: a table at 100 holding 20
        // has its vtable at 80, and a negative distance puts it behind the table.
        const std::int64_t vt = o - p.lies<std::int32_t>(o, was);
        vLaenge_ = p.lies<std::uint16_t>(vt, was);
        oLaenge_ = p.lies<std::uint16_t>(vt + 2, was);
        // The vtable opens with two 16-bit sizes, its own and the table's, hence at least 4 bytes;
        // its entries are 2 bytes each, hence an even length.
        if (vLaenge_ < 4 || vLaenge_ % 2 != 0) throw Lesefehler(std::string("bad vtable: ") + was);
        p.pruefen(vt, vLaenge_, was);
        if (oLaenge_ < 4) throw Lesefehler(std::string("bad table size: ") + was);
        p.pruefen(o, oLaenge_, was);
        vt_ = vt;
    }

    // The field's position, or -1 when it is absent.
    std::int64_t feld(int i, std::int64_t breite) const {
        const std::int64_t platz = 4 + 2 * static_cast<std::int64_t>(i);
        // Entry 3 sits at 4 + 2 · 3 = 10 and needs a vtable of 12 bytes. A shorter one, or an
        // entry of 0, means the field was not written, which is no error: callers then use their
        // default.
        if (platz + 2 > vLaenge_) return -1;
        const std::uint16_t fo = p_->lies<std::uint16_t>(vt_ + platz, "vtable");
        if (fo == 0) return -1;
        if (fo + breite > oLaenge_) throw Lesefehler("field outside its table");
        return o_ + fo;
    }
    template <class T>
    T skalar(int i, T vorgabe) const {
        const std::int64_t f = feld(i, sizeof(T));
        return f < 0 ? vorgabe : p_->lies<T>(f, "scalar field");
    }
    // The target of an offset field, or -1 when absent.
    std::int64_t ziel(int i) const {
        const std::int64_t f = feld(i, 4);
        if (f < 0) return -1;
        // Offsets count from the field that holds them, not from the start of the file. The 4
        // bytes checked at the target are the least that a vector (its length) or a table (its
        // vtable distance) begins with.
        const std::int64_t z = f + p_->lies<std::uint32_t>(f, "offset field");
        p_->pruefen(z, 4, "offset target");
        return z;
    }
    std::optional<Tabelle> tabelle(int i, const char* was) const {
        const std::int64_t z = ziel(i);
        if (z < 0) return std::nullopt;
        return Tabelle(*p_, z, was);
    }
    std::optional<Vektor> vektor(int i, std::int64_t elementBreite, std::int64_t hoechstens, const char* was) const {
        const std::int64_t z = ziel(i);
        if (z < 0) return std::nullopt;
        const std::int64_t anzahl = p_->lies<std::uint32_t>(z, was);
        // The cap comes before callers reserve or copy anything, so a forged count cannot demand
        // memory beyond it. The count comes from 32 bits, so the product below fits 64 bits for
        // the small element widths used here.
        if (anzahl > hoechstens) throw Lesefehler(std::string("too many elements: ") + was);
        p_->pruefen(z + 4, anzahl * elementBreite, was);
        return Vektor{z + 4, anzahl};
    }
    std::vector<int> ganzzahlen(int i, std::int64_t hoechstens, const char* was) const {
        std::vector<int> v;
        if (auto vek = vektor(i, 4, hoechstens, was))
            for (std::int64_t k = 0; k < vek->anzahl; ++k) v.push_back(p_->lies<std::int32_t>(vek->anfang + 4 * k, was));
        return v;
    }
    std::vector<std::uint8_t> bytes(int i, std::int64_t hoechstens, const char* was) const {
        std::vector<std::uint8_t> v;
        if (auto vek = vektor(i, 1, hoechstens, was)) v.assign(p_->daten(vek->anfang), p_->daten(vek->anfang) + vek->anzahl);
        return v;
    }
    std::string text(int i, const char* was) const {
        const auto v = bytes(i, 1 << 16, was);
        return std::string(v.begin(), v.end());
    }
    // The tables of a vector of tables.
    std::vector<Tabelle> tabellen(int i, std::int64_t hoechstens, const char* was) const {
        std::vector<Tabelle> t;
        if (auto vek = vektor(i, 4, hoechstens, was)) {
            t.reserve(static_cast<std::size_t>(vek->anzahl));
            for (std::int64_t k = 0; k < vek->anzahl; ++k) {
                const std::int64_t f = vek->anfang + 4 * k;
                // Each element is an offset relative to its own position; the `Tabelle`
                // constructor checks where it leads.
                t.emplace_back(*p_, f + p_->lies<std::uint32_t>(f, was), was);
            }
        }
        return t;
    }

private:
    const Puffer* p_;
    std::int64_t o_, vt_ = 0;
    std::int64_t vLaenge_ = 0, oLaenge_ = 0;
};

// Union types of the builtin options.
constexpr int kOptConv2d = 1, kOptDepthwise = 2, kOptPool2d = 5, kOptAdd = 11, kOptResizeBilinear = 15, kOptMul = 21,
              kOptReducer = 27;

Padding padding(std::int8_t v) {
    // Refused before the cast, so later code meets only the two known values.
    if (v != 0 && v != 1) throw Lesefehler("unknown padding");
    return static_cast<Padding>(v);
}

Aktivierung aktivierung(std::int8_t v) {
    if (v < 0 || v > 5) throw Lesefehler("unknown fused activation");
    return static_cast<Aktivierung>(v);
}

Optionen optionenLesen(int typ, const std::optional<Tabelle>& t) {
    Optionen o;
    // Operators without an options table keep the defaults of `Optionen`.
    if (!t) return o;
    switch (typ) {
        case kOptConv2d:
            // The first argument of `skalar` is the field's number in this option type's table,
            // the second the value when it is absent. The numbers differ by type: the activation
            // is field 3 here but 4 for depthwise, where 3 holds the depth multiplier.
            o.padding = padding(t->skalar<std::int8_t>(0, 0));
            o.strideB = t->skalar<std::int32_t>(1, 0);
            o.strideH = t->skalar<std::int32_t>(2, 0);
            o.aktivierung = aktivierung(t->skalar<std::int8_t>(3, 0));
            o.dilatationB = t->skalar<std::int32_t>(4, 1);
            o.dilatationH = t->skalar<std::int32_t>(5, 1);
            break;
        case kOptDepthwise:
            o.padding = padding(t->skalar<std::int8_t>(0, 0));
            o.strideB = t->skalar<std::int32_t>(1, 0);
            o.strideH = t->skalar<std::int32_t>(2, 0);
            o.tiefenFaktor = t->skalar<std::int32_t>(3, 0);
            o.aktivierung = aktivierung(t->skalar<std::int8_t>(4, 0));
            o.dilatationB = t->skalar<std::int32_t>(5, 1);
            o.dilatationH = t->skalar<std::int32_t>(6, 1);
            break;
        case kOptPool2d:
            o.padding = padding(t->skalar<std::int8_t>(0, 0));
            o.strideB = t->skalar<std::int32_t>(1, 0);
            o.strideH = t->skalar<std::int32_t>(2, 0);
            o.filterB = t->skalar<std::int32_t>(3, 0);
            o.filterH = t->skalar<std::int32_t>(4, 0);
            o.aktivierung = aktivierung(t->skalar<std::int8_t>(5, 0));
            break;
        case kOptAdd:
        case kOptMul: o.aktivierung = aktivierung(t->skalar<std::int8_t>(0, 0)); break;
        case kOptResizeBilinear:
            o.eckenBuendig = t->skalar<std::uint8_t>(2, 0) != 0;
            o.halbePixel = t->skalar<std::uint8_t>(3, 0) != 0;
            break;
        case kOptReducer: o.dimensionenBehalten = t->skalar<std::uint8_t>(0, 0) != 0; break;
        default:
            // Other option types are not an error here; the operator keeps its code and default
            // options.
            break;
    }
    return o;
}

std::size_t typBreite(Typ t) {
    switch (t) {
        case Typ::float32:
        case Typ::int32:
            return 4;
        case Typ::float16:
            return 2;
        case Typ::uint8:
            return 1;
        case Typ::int64:
            return 8;
    }
    // Reached for type numbers from the file that match no case, as `lesen` casts them unchecked.
    // It takes 0 as unsupported once the tensor has constant data.
    return 0;
}

}  // namespace tflite_lesen

std::int64_t elemente(const std::vector<int>& form) {
    if (form.size() > kHoechstensDimensionen) throw Lesefehler("too many dimensions");
    // An empty shape is a scalar and gives 1; a dimension of 0 gives 0. The limit is tested after
    // each factor, so the product cannot grow unchecked across dimensions.
    std::int64_t n = 1;
    for (int d : form) {
        if (d < 0) throw Lesefehler("negative dimension");
        n *= d;
        if (n > kHoechstensElemente) throw Lesefehler("tensor too large");
    }
    return n;
}

float halbZuFloat(std::uint16_t h) {
    const int vorzeichen = (h >> 15) & 1, exponent = (h >> 10) & 0x1f, mantisse = h & 0x3ff;
    float v;
    // Exponent 0 holds zero and the subnormals, without the implicit leading bit: 0x0001 is 2^-24.
    // Otherwise 1024 adds that bit, and 25 is the bias 15 plus 10 mantissa bits: 0x3C00 gives 1024
    // · 2^(15 − 25) = 1.
    if (exponent == 0) v = std::ldexp(static_cast<float>(mantisse), -24);
    else if (exponent == 31) v = mantisse ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else v = std::ldexp(static_cast<float>(mantisse + 1024), exponent - 25);
    return vorzeichen ? -v : v;
}

std::vector<float> alsFloat(const Tensor& t) {
    const std::int64_t n = elemente(t.form);
    std::vector<float> v(static_cast<std::size_t>(n));
    if (t.typ == Typ::float32) {
        // The size must match exactly before the copy. A tensor without constant data therefore
        // fails here too, unless its shape has no elements.
        if (static_cast<std::int64_t>(t.daten.size()) != 4 * n) throw Lesefehler("constant of the wrong size: " + t.name);
        if (n > 0) std::memcpy(v.data(), t.daten.data(), static_cast<std::size_t>(4 * n));
    } else if (t.typ == Typ::float16) {
        if (static_cast<std::int64_t>(t.daten.size()) != 2 * n) throw Lesefehler("constant of the wrong size: " + t.name);
        for (std::int64_t i = 0; i < n; ++i) {
            std::uint16_t h;
            std::memcpy(&h, t.daten.data() + 2 * i, 2);
            v[static_cast<std::size_t>(i)] = halbZuFloat(h);
        }
    } else {
        throw Lesefehler("constant is not a float tensor: " + t.name);
    }
    return v;
}

Modell lesen(const std::vector<std::uint8_t>& bytes) {
    using namespace tflite_lesen;
    const Puffer p(bytes);
    // The file identifier stands in bytes 4 to 7, behind the root offset; the length is tested
    // first so that the comparison stays inside the data.
    if (bytes.size() < 8 || std::memcmp(bytes.data() + 4, "TFL3", 4) != 0) throw Lesefehler("not a TFLite file");
    const Tabelle wurzel(p, p.lies<std::uint32_t>(0, "root"), "model");

    // Buffers: only the inline data (the file's own bytes).
    const auto pufferTabellen = wurzel.tabellen(4, static_cast<std::int64_t>(kHoechstensTensoren) + 1, "buffers");
    std::vector<std::vector<std::uint8_t>> puffer;
    puffer.reserve(pufferTabellen.size());
    for (const Tabelle& t : pufferTabellen) {
        // This field tells where data stored outside the FlatBuffer begins; 0 and 1 are accepted
        // as no such data.
        if (t.skalar<std::uint64_t>(1, 0) > 1) throw Lesefehler("buffers outside the flatbuffer are not supported");
        puffer.push_back(t.bytes(0, p.groesse(), "buffer data"));
    }

    struct Code_ {
        int code;
        std::string name;
    };
    std::vector<Code_> codes;
    for (const Tabelle& t : wurzel.tabellen(1, 10000, "operator codes")) {
        const int alt = t.skalar<std::int8_t>(0, 0);
        const int neu = t.skalar<std::int32_t>(3, 0);
        // The code may stand in an 8-bit or a 32-bit field, and the larger wins: 3 and an absent
        // field give 3, while 127 and 150 give 150.
        codes.push_back({std::max(alt, neu), t.text(1, "custom code")});
    }

    const auto teilgraphen = wurzel.tabellen(2, 1000, "subgraphs");
    if (teilgraphen.empty()) throw Lesefehler("no subgraph");
    const Tabelle& g = teilgraphen.front();

    Modell m;
    for (const Tabelle& t : g.tabellen(0, static_cast<std::int64_t>(kHoechstensTensoren), "tensors")) {
        Tensor x;
        x.form = t.ganzzahlen(0, static_cast<std::int64_t>(kHoechstensDimensionen), "shape");
        const std::int8_t typ = t.skalar<std::int8_t>(1, 0);
        x.typ = static_cast<Typ>(typ);
        x.name = t.text(3, "tensor name");
        const std::uint32_t pufferNr = t.skalar<std::uint32_t>(2, 0);
        if (pufferNr >= puffer.size()) throw Lesefehler("buffer index out of range: " + x.name);
        // Runs for tensors without data too, so that every shape in the model has passed the
        // dimension and size limits.
        const std::int64_t n = elemente(x.form);
        // An empty buffer marks a tensor without constant data, such as an input or an
        // intermediate result; neither its type nor a byte count is checked then.
        if (!puffer[pufferNr].empty()) {
            const std::size_t breite = typBreite(x.typ);
            if (breite == 0) throw Lesefehler("constant of an unsupported type: " + x.name);
            if (static_cast<std::int64_t>(puffer[pufferNr].size()) != n * static_cast<std::int64_t>(breite))
                throw Lesefehler("constant of the wrong size: " + x.name);
            x.daten = puffer[pufferNr];
        }
        m.tensoren.push_back(std::move(x));
    }
    const auto index = [&](int i, bool optional) {
        // Tests against the tensors read so far, so it may be used only after the loop above. An
        // index of -1 stands for an omitted optional input and is accepted for operator inputs
        // only.
        if ((optional && i == -1) || (i >= 0 && static_cast<std::size_t>(i) < m.tensoren.size())) return i;
        throw Lesefehler("tensor index out of range");
    };
    for (int i : g.ganzzahlen(1, 1000, "inputs")) m.eingaenge.push_back(index(i, false));
    for (int i : g.ganzzahlen(2, 1000, "outputs")) m.ausgaenge.push_back(index(i, false));

    for (const Tabelle& t : g.tabellen(3, static_cast<std::int64_t>(kHoechstensOperatoren), "operators")) {
        Operator o;
        const std::uint32_t nr = t.skalar<std::uint32_t>(0, 0);
        if (nr >= codes.size()) throw Lesefehler("operator code index out of range");
        o.code = codes[nr].code;
        if (o.code == Code::custom) o.eigenerName = codes[nr].name;
        for (int i : t.ganzzahlen(1, 1000, "operator inputs")) o.eingaenge.push_back(index(i, true));
        for (int i : t.ganzzahlen(2, 1000, "operator outputs")) o.ausgaenge.push_back(index(i, false));
        // The type number selects how the table is read, since the table itself does not say what
        // it contains.
        o.optionen = optionenLesen(t.skalar<std::uint8_t>(3, 0), t.tabelle(4, "builtin options"));
        o.eigeneOptionen = t.bytes(5, 1 << 16, "custom options");
        m.operatoren.push_back(std::move(o));
    }
    return m;
}

}  // namespace Tflite
