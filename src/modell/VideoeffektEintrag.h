#pragma once
// One entry of the video effect menu, as the model holds it in its published
// effect list: the effects library's own record, `Videoeffekte::Eintrag`.

#include "Videoeffekte.h"
