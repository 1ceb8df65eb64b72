// The VHS family, in menu order.

#include "NativVHSBandsalat.h"
#include "NativVHSCamcorder.h"
#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSPause.h"
#include "NativVHSSchwacherSender.h"
#include "NativVHSUeberspielt.h"
#include "NativVHSVerschimmelt.h"
#include "NativVHSVorspulen.h"
#include "NativVHSTrackingRiss.h"

// Passes `liste` to one effektAnmelden call for each effect type of the family. The sequence of
// these calls sets the order, while the sequence of the includes has no bearing on it, so a new
// effect needs its include plus a call at the wanted place.
void familie_vhs(Effektliste& liste) {
    effektAnmelden<NativVHSTrackingRiss>(liste);
    effektAnmelden<NativVHSFarbbluten>(liste);
    effektAnmelden<NativVHSKopierkassette>(liste);
    effektAnmelden<NativVHSPause>(liste);
    effektAnmelden<NativVHSSchwacherSender>(liste);
    effektAnmelden<NativVHSBandsalat>(liste);
    effektAnmelden<NativVHSVorspulen>(liste);
    effektAnmelden<NativVHSUeberspielt>(liste);
    effektAnmelden<NativVHSCamcorder>(liste);
    effektAnmelden<NativVHSVerschimmelt>(liste);
}
