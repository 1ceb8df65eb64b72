#pragma once
// Key estimate of a loop: a twelve-value pitch-class profile (chroma) from
// spectral peaks, matched against the Krumhansl-Kessler key profiles. A pure
// function that the model runs on the background task of the ring render;
// it may run on any thread.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tonart {

// Pitch-class names from C upwards.
inline constexpr std::array<std::string_view, 12> namen{"C",  "C♯", "D",  "E♭", "E",  "F",
                                                        "F♯", "G",  "A♭", "A",  "B♭", "B"};

struct Schaetzung {
    std::vector<float> chroma;        // 12 values from C, the largest 1; or empty
    std::optional<std::string> name;  // "A" for A major, "F♯m" for F-sharp minor; none when unclear

    bool operator==(const Schaetzung&) const = default;
};

// Never fails: input that cannot be analysed gives an empty chroma and no name.
Schaetzung schaetzen(std::span<const float> werte, double abtastrate);

}  // namespace Tonart
