/*
 * Compiles a list of shader entries into programs keyed by entry name, and looks them up by name
 * and stage.
 */
#include "Kernelbibliothek.h"

bool Kernelbibliothek::bauen(const Shadertext& text, uint32_t vertex, std::string& fehler) {
    programme_.clear();
    for (const Shadereinstieg* e : text) {
        if (!e || e->stufe == Stufe::vertex) continue;
        Programm p = Programm::bauen(*e, vertex, fehler);
        if (!p) {
            programme_.clear();
            return false;
        }
        // A later entry with the same name replaces the earlier one, even across stages.
        programme_.insert_or_assign(std::string(e->name), std::move(p));
    }
    return true;
}

const Programm* Kernelbibliothek::finden(const std::string& name, Stufe stufe) const {
    const auto it = programme_.find(name);
    if (it == programme_.end() || it->second.stufe() != stufe) return nullptr;
    return &it->second;
}
