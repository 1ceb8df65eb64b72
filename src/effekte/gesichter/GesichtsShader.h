#pragma once
// The kernel text of a face effect: the family's shared kernels (working
// copy, mesh warp, the two blur halves and the composite) under the effect's
// own prefix ("zi_netz", "alt_netz", ...), followed by the effect's own
// entries. Each effect type thus compiles the shared kernels into its own
// library, and its passes find them by `GesichtsSchleife::k`.

#include <initializer_list>
#include <string>

#include "Shadereinstieg.h"

namespace GesichtsShader {

// Built once per prefix and kept for the process (the entries' names must
// outlive every compiled library).
Shadertext text(const std::string& praefix, std::initializer_list<const Shadereinstieg*> eigene);

}  // namespace GesichtsShader
