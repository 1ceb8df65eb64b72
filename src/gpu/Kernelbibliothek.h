#pragma once
// The compiled kernels of one effect type (the prelude's own entries count
// as the first such library): one program per entry, found by entry name
// and stage. A type compiles whole or not at all, so a broken entry leaves
// the type without kernels and its passes are skipped. Context thread only.

#include <map>
#include <string>

#include "Programm.h"
#include "Shadereinstieg.h"

class Kernelbibliothek {
public:
    // Compiles every entry of `text` (vertex entries are skipped; fragment
    // entries are linked with `vertex`). False with `fehler` on the first
    // failure, and then the library holds nothing.
    bool bauen(const Shadertext& text, uint32_t vertex, std::string& fehler);
    const Programm* finden(const std::string& name, Stufe stufe) const;
    size_t anzahl() const { return programme_.size(); }

private:
    std::map<std::string, Programm, std::less<>> programme_;
};
