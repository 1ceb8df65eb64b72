/*
 * Draws the whole effect in one pass of a single shader, without extra values.
 */
#include "NativAudioGlitch.h"

#include "EffektSchritt.h"
#include "gemischt_shader.h"

const Shadertext& NativAudioGlitch::shader() const {
    static const Shadertext t{&shader::gemischt::gmgGlitch};
    return t;
}

void NativAudioGlitch::rendern(EffektSchritt& s) { s.zeichnen("gmgGlitch"); }
