/*
 * Keeps past band pictures in reusable textures, creating slots as needed and overwriting the
 * oldest once full. Call groessePruefen() before anhaengen(), which does not compare sizes itself.
 */
#include "NativVHSRing.h"

#include "EffektSchritt.h"
#include "Gpuprotokoll.h"

bool NativVHSRing::groessePruefen(int w, int h) {
    if (bilder.empty() || bilder.front().passt(w, h)) return false;
    bilder.clear();
    anfang = anzahl = 0;
    return true;
}

int NativVHSRing::anhaengen(EffektSchritt& s, const Textur& quelle) {
    const Schritt n = naechster(anfang, anzahl, laenge);
    while (static_cast<int>(bilder.size()) <= n.platz) {
        Textur t = Textur::erzeugen({Texturformat::bgra8, quelle.breite(), quelle.hoehe()});
        if (!t) {
            Gpuprotokoll::schreibe("VHS: Ringbild kann nicht angelegt werden");
            return -1;
        }
        bilder.push_back(std::move(t));
    }
    // Taken over only once the slot's texture exists, so a failed creation leaves the order
    // untouched.
    anfang = n.anfang;
    anzahl = n.anzahl;
    s.kopieren(quelle, bilder[static_cast<size_t>(n.platz)]);
    return n.platz;
}

size_t NativVHSRing::bytes() const {
    size_t n = 0;
    for (const Textur& t : bilder) n += t.rohGroesse();
    return n;
}
