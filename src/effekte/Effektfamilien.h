#pragma once
// Every effect family's factories, for the effect engine. The engine orders
// the effects by the menu table, whatever order the families come in.

#include "NativerEffekt.h"

Effektliste alleEffekte();
// Loads in the background what the first frames of some effects would
// otherwise wait for: the face models, on the face detection worker. Once
// per process; returns at once.
void effekteVorladen();
