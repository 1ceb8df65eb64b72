/*
 * Gives access to two constant tables and appends the family's effect factories to a list owned by
 * the caller. NativKonturLabor is entered four times, once per mode, ahead of eight classes with
 * one entry each.
 */
#include "Gemischt.h"

#include "NativAudioGlitch.h"
#include "NativBioWucherung.h"
#include "NativDrosteSpirale.h"
#include "NativKaleidoskopTunnel.h"
#include "NativKlangBeben.h"
#include "NativKonturLabor.h"
#include "NativMatrixCode.h"
#include "NativSandZerfall.h"
#include "NativZeitwelle.h"
#include "gemischt_tabellen.h"

namespace NativGemischt {

// Hands out the table itself, not a copy, so the caller must not free it.
const uint8_t* glyphenAtlas() { return gm_tabellen::glyphenAtlas; }
const uint8_t* twilightShifted() { return gm_tabellen::twilightShifted; }

void effekte(Effektliste& liste) {
    using Modus = NativKonturLabor::Modus;
    // The factory runs after this loop has ended, so it captures m by value; a reference would
    // dangle.
    for (Modus m : {Modus::magnetfeld, Modus::wellen, Modus::skulptur, Modus::partikel})
        liste.push_back([m] { return std::make_unique<NativKonturLabor>(m); });
    effektAnmelden<NativMatrixCode>(liste);
    effektAnmelden<NativKaleidoskopTunnel>(liste);
    effektAnmelden<NativZeitwelle>(liste);
    effektAnmelden<NativDrosteSpirale>(liste);
    effektAnmelden<NativSandZerfall>(liste);
    effektAnmelden<NativBioWucherung>(liste);
    effektAnmelden<NativAudioGlitch>(liste);
    effektAnmelden<NativKlangBeben>(liste);
}

}  // namespace NativGemischt

void familie_gemischt(Effektliste& liste) { NativGemischt::effekte(liste); }
