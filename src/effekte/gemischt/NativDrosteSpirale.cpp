/*
 * Draws one pass per frame, driven by a counter that reaches the shader as a float and starts at
 * 1.
 */
#include "NativDrosteSpirale.h"

#include "EffektSchritt.h"
#include "gemischt_shader.h"

const Shadertext& NativDrosteSpirale::shader() const {
    static const Shadertext t{&shader::gemischt::gmdDroste};
    return t;
}

void NativDrosteSpirale::rendern(EffektSchritt& s) {
    ++zaehler_;
    s.zeichnen("gmdDroste", nullptr, std::nullopt, Vier{static_cast<float>(zaehler_), 0.0f, 0.0f, 0.0f});
}
