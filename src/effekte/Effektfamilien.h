#pragma once
// Every effect family's factories, for the effect engine. The engine orders
// the effects by the menu table, whatever order the families come in.

#include "NativerEffekt.h"

Effektliste alleEffekte();
