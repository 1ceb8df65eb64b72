// The digital-music family, in menu order: beat pulse, ASCII art, hex
// stream, spectrum crown, beat stutter, motion trail, bitcrusher,
// oscilloscope, stroboscope, cyber HUD.

#include "DmAsciiKunst.h"
#include "DmBeatPuls.h"
#include "DmBeatStotterer.h"
#include "DmBewegungsspur.h"
#include "DmBitcrusher.h"
#include "DmCyberHUD.h"
#include "DmHexStrom.h"
#include "DmOszilloskop.h"
#include "DmSpektrumKrone.h"
#include "DmStroboskop.h"

void familie_digitalmusik(Effektliste& liste) {
    effektAnmelden<DmBeatPuls>(liste);
    effektAnmelden<DmAsciiKunst>(liste);
    effektAnmelden<DmHexStrom>(liste);
    effektAnmelden<DmSpektrumKrone>(liste);
    effektAnmelden<DmBeatStotterer>(liste);
    effektAnmelden<DmBewegungsspur>(liste);
    effektAnmelden<DmBitcrusher>(liste);
    effektAnmelden<DmOszilloskop>(liste);
    effektAnmelden<DmStroboskop>(liste);
    effektAnmelden<DmCyberHUD>(liste);
}
