// The family "Licht & Atmosphäre": ten effects of light and weather on the
// shared light base (LaEffekt), in menu order.

#include "LaEffekt.h"
#include "NativLaGluehen.h"
#include "NativLaHitze.h"
#include "NativLaLichtstrahlen.h"
#include "NativLaNachtsicht.h"
#include "NativLaNebel.h"
#include "NativLaRegen.h"
#include "NativLaSchnee.h"
#include "NativLaSonnenreflex.h"
#include "NativLaUnterwasser.h"
#include "NativLaWaermebild.h"

void NativLichtAtmosphaere::effekte(Effektliste& l) {
    effektAnmelden<NativLaLichtstrahlen>(l);
    effektAnmelden<NativLaNebel>(l);
    effektAnmelden<NativLaRegen>(l);
    effektAnmelden<NativLaSchnee>(l);
    effektAnmelden<NativLaHitze>(l);
    effektAnmelden<NativLaUnterwasser>(l);
    effektAnmelden<NativLaSonnenreflex>(l);
    effektAnmelden<NativLaGluehen>(l);
    effektAnmelden<NativLaWaermebild>(l);
    effektAnmelden<NativLaNachtsicht>(l);
}

void familie_licht(Effektliste& l) { NativLichtAtmosphaere::effekte(l); }
