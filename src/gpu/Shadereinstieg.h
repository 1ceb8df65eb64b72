#pragma once
// One kernel entry as embedded from its .glsl file: the entry's name (the
// file name up to its first dot), its stage and its text with the includes
// already in place. `dateien` names the files behind the text's "#line"
// string numbers (0 is the prelude), so compiler messages can name them.
// The C++ of an effect refers to its entries through the generated header
// "<family>_shader.h" (namespace shader::<family>), so a misspelt entry does
// not compile.

#include <span>
#include <string_view>
#include <vector>

enum class Stufe { fragment, compute, vertex };

struct Shadereinstieg {
    std::string_view name;
    Stufe stufe;
    std::string_view text;
    std::span<const std::string_view> dateien;
};

// The kernel text of one effect type: its entries. Empty when the type has
// no kernels of its own.
using Shadertext = std::vector<const Shadereinstieg*>;
