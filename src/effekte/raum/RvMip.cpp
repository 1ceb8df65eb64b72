/*
 * Keeps one texture across frames and remakes it when the input no longer matches. The copy has to
 * come before the mipmaps, which are derived from level 0.
 */
#include "RvMip.h"

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"

const Textur& RvMip::aufbauen(EffektSchritt& s) {
    const Textur& ein = s.eingang;
    if (!tex_.passt(ein) || tex_.format() != ein.format()) {
        tex_ = Textur::erzeugen({ein.format(), ein.breite(), ein.hoehe(), 0, true});
        if (!tex_) {
            // The flag is not reset, so the message is written once per object.
            if (!gemeldet_) Gpuprotokoll::schreibe("Raum & Verzerrung: mip texture cannot be made; sampling the input");
            gemeldet_ = true;
            return ein;
        }
    }
    s.kopieren(ein, tex_);
    tex_.mipmapsErzeugen();
    return tex_;
}
