// The face family (NativGesichter): the effects that find the player's face
// and transform it, in the family's order. The face morph is registered like
// the others; the effect menu leaves it out. Registering the family also
// gives the film family's face focus the real face finder.

#include "GesichtsErkennung.h"
#include "Gesichtsfokus.h"
#include "NativAlterung.h"
#include "NativHologramm.h"
#include "NativKubismus.h"
#include "NativMatrixAgent.h"
#include "NativZeitversetztesIch.h"

void familie_gesichter(Effektliste& liste) {
    effektAnmelden<NativMatrixAgent>(liste);
    effektAnmelden<NativZeitversetztesIch>(liste);
    effektAnmelden<NativAlterung>(liste);
    effektAnmelden<NativHologramm>(liste);
    effektAnmelden<NativKubismus>(liste);
    FOGesichtsfinder::setzen(Gesichtsfokus::programm());
}

void effekteVorladen() { GesichtsErkennung::vorladen(); }
