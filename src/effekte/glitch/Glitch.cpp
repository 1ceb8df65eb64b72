// The glitch-retro family: realtime glitch, datamosh, pixel sorting, the interference tape, the old film
// and the glitch dimension.

#include "NativDatamosh.h"
#include "NativGlitchDimension.h"
#include "NativPixelSort.h"
#include "NativRealtimeGlitch.h"
#include "NativUralterFilm.h"
#include "NativVHSStoerung.h"

void familie_glitch(Effektliste& liste) {
    effektAnmelden<NativRealtimeGlitch>(liste);
    effektAnmelden<NativDatamosh>(liste);
    effektAnmelden<NativPixelSort>(liste);
    effektAnmelden<NativVHSStoerung>(liste);
    effektAnmelden<NativUralterFilm>(liste);
    effektAnmelden<NativGlitchDimension>(liste);
}
