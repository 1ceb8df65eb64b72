// The family "Kunst & Malerei": ten hand-made styles on the shared painterly
// analysis (KmAnalyse), in menu order.

#include "KmEffekt.h"
#include "NativAquarell.h"
#include "NativBleistiftskizze.h"
#include "NativComic.h"
#include "NativHolzschnitt.h"
#include "NativKirchenfenster.h"
#include "NativKreideTafel.h"
#include "NativOelgemaelde.h"
#include "NativPastell.h"
#include "NativPointillismus.h"
#include "NativPopArt.h"

// The order of these calls is the order of the menu, so a new effect goes where its entry should
// appear. Each class also needs its header included above, because the template is given the
// complete type.
void NativKunstMalerei::effekte(Effektliste& l) {
    effektAnmelden<NativOelgemaelde>(l);
    effektAnmelden<NativAquarell>(l);
    effektAnmelden<NativBleistiftskizze>(l);
    effektAnmelden<NativComic>(l);
    effektAnmelden<NativPopArt>(l);
    effektAnmelden<NativKirchenfenster>(l);
    effektAnmelden<NativPointillismus>(l);
    effektAnmelden<NativHolzschnitt>(l);
    effektAnmelden<NativKreideTafel>(l);
    effektAnmelden<NativPastell>(l);
}

// A global entry that only forwards, so its caller needs to know Effektliste and nothing else of
// the family.
void familie_malerei(Effektliste& l) { NativKunstMalerei::effekte(l); }
