// The VHS family, in menu order.

#include "NativVHSFarbbluten.h"
#include "NativVHSKopierkassette.h"
#include "NativVHSTrackingRiss.h"

void familie_vhs(Effektliste& liste) {
    effektAnmelden<NativVHSTrackingRiss>(liste);
    effektAnmelden<NativVHSFarbbluten>(liste);
    effektAnmelden<NativVHSKopierkassette>(liste);
}
