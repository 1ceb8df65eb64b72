#pragma once
// Telea's fast-marching inpainting: fills the masked pixels of a small RGB
// picture from their surroundings, front by front from the mask's edge
// inwards, each pixel from the known pixels within a radius weighted by
// direction, distance and arrival time. It follows the usual image library's
// arithmetic for this method with two differences: no distance is computed
// outside the mask (known pixels away from the first front keep the start
// time 1 000 000), and results round by floor(x + 0.5).
//
// Pure computation, no shared state: any thread, in practice the analysis
// queue of the transformations and the camouflage effect.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace VwInpaint {

// The picture (b × h × 3 bytes, R G B) with every pixel whose mask byte is
// non-zero filled; all other pixels unchanged. A picture or mask of the wrong
// length comes back unchanged; a negative radius counts as 0.
std::vector<std::uint8_t> telea(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                                int radius);

// The parts, open for tests.
namespace intern {

inline constexpr float kFern = 1.0e6f;  // arrival time of cells not yet reached

// How a filled value becomes a byte: floor(x + 0.5), or as the image library
// does it (x + 0.5 rounded half to even again, half a level brighter on
// average). The second exists only so that tests can hold the rest of the
// arithmetic against the library's.
enum class Rundung { halbAuf, wieBibliothek };
std::vector<std::uint8_t> telea(const std::vector<std::uint8_t>& rgb, int b, int h, const std::vector<std::uint8_t>& maske,
                                int radius, Rundung rundung);

// A min-heap of cells by arrival time, and among equal times by insertion
// order, so cells of equal time come out in the order they went in.
class Haufen {
public:
    void rein(float zeit, std::int32_t zeile, std::int32_t spalte);
    // The cell of smallest (time, insertion number); none when empty.
    std::optional<std::pair<std::int32_t, std::int32_t>> raus();
    bool leer() const { return eintraege_.empty(); }

private:
    struct Eintrag {
        float zeit;
        std::uint64_t nummer;
        std::int32_t zeile;
        std::int32_t spalte;
    };
    static bool kleiner(const Eintrag& a, const Eintrag& b) {
        return a.zeit < b.zeit || (a.zeit == b.zeit && a.nummer < b.nummer);
    }
    std::vector<Eintrag> eintraege_;
    std::uint64_t zaehler_ = 0;
};

}  // namespace intern

}  // namespace VwInpaint
