// The basic family, registered first: mosaic, blur, edge detection, snapshot.

#include "NativBlur.h"
#include "NativKanten.h"
#include "NativMosaik.h"
#include "NativZeitlupe.h"

void familie_grundlagen(Effektliste& liste) {
    effektAnmelden<NativMosaik>(liste);
    effektAnmelden<NativBlur>(liste);
    effektAnmelden<NativKanten>(liste);
    effektAnmelden<NativZeitlupe>(liste);
}
