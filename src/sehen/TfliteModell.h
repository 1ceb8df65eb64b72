#pragma once
// A TFLite model file read into plain values: the tensors with their shapes
// and constant data, and the operators of the first subgraph with the few
// options that the person segmentation uses. TFLite files are FlatBuffers;
// this reader knows only the tables it needs (Model, SubGraph, Tensor,
// Buffer, Operator, OperatorCode and the options of convolution, depthwise
// convolution, pooling, add, multiply, mean and bilinear resize) and treats the
// file as untrusted input: every offset, length and count is checked against
// the file before it is used, and a file that breaks a rule gives an error
// naming it instead of a read outside the bytes.
//
// Threads: pure functions on values.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tflite {

// A file that cannot be read as a model of the supported kind.
struct Lesefehler : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Tensor types as the schema numbers them (only those with a use here).
enum class Typ : std::int8_t { float32 = 0, float16 = 1, int32 = 2, uint8 = 3, int64 = 4 };

// Builtin operator codes as the schema numbers them.
namespace Code {
inline constexpr int add = 0;
inline constexpr int averagePool2d = 1;
inline constexpr int conv2d = 3;
inline constexpr int depthwiseConv2d = 4;
inline constexpr int dequantize = 6;
inline constexpr int logistic = 14;
inline constexpr int maxPool2d = 17;
inline constexpr int mul = 18;
inline constexpr int relu = 19;
inline constexpr int relu6 = 21;
inline constexpr int resizeBilinear = 23;
inline constexpr int custom = 32;
inline constexpr int mean = 40;
inline constexpr int hardSwish = 117;
}  // namespace Code

// Padding and fused activations as the schema numbers them.
enum class Padding : std::int8_t { same = 0, valid = 1 };
enum class Aktivierung : std::int8_t { keine = 0, relu = 1, reluN1bis1 = 2, relu6 = 3, tanh = 4, vorzeichen = 5 };

struct Tensor {
    std::vector<int> form;           // the stored shape (NHWC for pictures)
    Typ typ = Typ::float32;
    std::string name;
    std::vector<std::uint8_t> daten;  // the constant contents; empty for a computed tensor
};

// The options of one operator; fields an operator does not have keep their
// schema defaults.
struct Optionen {
    Padding padding = Padding::same;
    int strideB = 1, strideH = 1;      // stride across, down
    int filterB = 0, filterH = 0;      // pooling window
    int dilatationB = 1, dilatationH = 1;
    int tiefenFaktor = 1;              // depth multiplier of a depthwise convolution
    Aktivierung aktivierung = Aktivierung::keine;
    bool eckenBuendig = false;         // resize: align_corners
    bool halbePixel = false;           // resize: half_pixel_centers
    bool dimensionenBehalten = false;  // mean: keep_dims
};

struct Operator {
    int code = -1;              // builtin code (Code::custom for a custom operator)
    std::string eigenerName;    // the custom operator's name; empty for a builtin
    std::vector<int> eingaenge;  // tensor indices; -1 = an optional input left out
    std::vector<int> ausgaenge;
    Optionen optionen;
    std::vector<std::uint8_t> eigeneOptionen;  // a custom operator's raw option bytes
};

struct Modell {
    std::vector<Tensor> tensoren;
    std::vector<Operator> operatoren;
    std::vector<int> eingaenge, ausgaenge;
};

// Limits of a model this reader takes: far above the segmentation models,
// far below what could exhaust memory.
inline constexpr std::size_t kHoechstensTensoren = 100000;
inline constexpr std::size_t kHoechstensOperatoren = 100000;
inline constexpr std::size_t kHoechstensDimensionen = 8;
inline constexpr std::int64_t kHoechstensElemente = std::int64_t(1) << 24;

// Reads a model from the bytes of a .tflite file; throws Lesefehler.
Modell lesen(const std::vector<std::uint8_t>& bytes);

// The element count of a shape; throws Lesefehler for a negative dimension
// or more than kHoechstensElemente.
std::int64_t elemente(const std::vector<int>& form);

// A tensor's constant contents as floats (float32 or float16); throws
// Lesefehler for another type or a byte count that does not fit the shape.
std::vector<float> alsFloat(const Tensor& t);

// An IEEE half-precision value as float.
float halbZuFloat(std::uint16_t h);

}  // namespace Tflite
