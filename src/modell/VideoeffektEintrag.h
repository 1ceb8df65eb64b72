#pragma once
// One entry of the video effect menu, as the model holds it in its published
// effect list. A value record of the video effects framework; it lives here
// until that framework exists, which then takes it over under the same name.

#include <string>

namespace Videoeffekte {

struct Eintrag {
    std::string name;       // the name by which the effect is applied
    std::string titel;      // the name shown in the menu
    std::string kategorie;  // the menu group

    bool operator==(const Eintrag&) const = default;
};

}  // namespace Videoeffekte
