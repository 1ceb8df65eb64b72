// The space-distortion family, "Raum & Verzerrung".

#include "RvDroste.h"
#include "RvFischauge.h"
#include "RvGlaskugel.h"
#include "RvKaleidoskop.h"
#include "RvLittlePlanet.h"
#include "RvPrisma.h"
#include "RvSpiegelkabinett.h"
#include "RvTunnel.h"
#include "RvWasserwellen.h"
#include "RvWirbel.h"

// Adds the family's effects to the given list, one call per class, in the order written here. A
// new member needs its header included above and a call of its own, or this function leaves it
// out.
void familie_raum(Effektliste& liste) {
    effektAnmelden<RvKaleidoskop>(liste);
    effektAnmelden<RvTunnel>(liste);
    effektAnmelden<RvFischauge>(liste);
    effektAnmelden<RvWirbel>(liste);
    effektAnmelden<RvSpiegelkabinett>(liste);
    effektAnmelden<RvGlaskugel>(liste);
    effektAnmelden<RvWasserwellen>(liste);
    effektAnmelden<RvLittlePlanet>(liste);
    effektAnmelden<RvDroste>(liste);
    effektAnmelden<RvPrisma>(liste);
}
