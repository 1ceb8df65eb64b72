/*
 * Replays the face with a delay from a queue of recorded crops, ordered oldest first. beobachten
 * expires old entries and appends the present crop; abschnitt takes the entry gewaehlt finds,
 * warps it onto the present points and blends it in. Until an entry is old enough, abschnitt
 * returns false. The textures move between queue and pool and have one owner at a time.
 */
#include "NativZeitversetztesIch.h"

#include <epoxy/gl.h>

#include "GesichtsShader.h"
#include "gesichter_shader.h"

const Shadertext& NativZeitversetztesIch::shader() const {
    static const Shadertext t =
        GesichtsShader::text("zi", {&shader::gesichter::zi_summen, &shader::gesichter::zi_bild});
    return t;
}

void NativZeitversetztesIch::zustandZuruecksetzen() {
    for (Eintrag& e : verlauf_) frei_.push_back(std::move(e.textur));
    verlauf_.clear();
}

void NativZeitversetztesIch::beobachten(EffektSchritt& s, const std::optional<std::vector<Punkt>>& punkte,
                                        double jetzt) {
    // Expiry runs before the check for points, so the queue also drains while no face is found.
    while (!verlauf_.empty() && jetzt - verlauf_.front().zeit > kAufbewahrung) {
        frei_.push_back(std::move(verlauf_.front().textur));
        verlauf_.pop_front();
    }
    if (!punkte) return;
    const auto box = GesichtsPunkte::ausschnitt(*punkte, arbeit.first, arbeit.second, 0.35f, 16);
    Textur* kl = klein();
    if (!box || !kl) return;
    const int b = box->x1 - box->x0, h = box->y1 - box->y0;

    Textur t;
    for (auto it = frei_.begin(); it != frei_.end(); ++it) {
        // The first texture that is large enough will do, so pixels outside b x h may stem from an
        // earlier crop; the entry keeps b and h to mark the valid part.
        if (it->breite() >= b && it->hoehe() >= h) {
            t = std::move(*it);
            frei_.erase(it);
            break;
        }
    }
    if (!t) {
        // Rounds up to the next multiple of 32: 100 becomes 128, 64 stays 64. Small changes in
        // face size can then reuse the same textures.
        const auto auf32 = [](int v) { return (v + 31) / 32 * 32; };
        t = Textur::erzeugen({Texturformat::bgra8, auf32(b), auf32(h)});
        if (!t) {
            einmalMelden("a recording texture cannot be made; the frame is not recorded");
            return;
        }
    }
    glCopyImageSubData(kl->id(), GL_TEXTURE_2D, 0, box->x0, box->y0, 0, t.id(), GL_TEXTURE_2D, 0, 0, 0, 0, b, h, 1);

    Eintrag e;
    e.zeit = jetzt;
    e.textur = std::move(t);
    e.b = b;
    e.h = h;
    const Punkt o{static_cast<float>(box->x0), static_cast<float>(box->y0)};
    // The points move with the crop: with the box starting at (160, 100), a point at (210, 150) is
    // stored as (50, 50).
    for (const Punkt& p : *punkte) e.punkte.push_back(p - o);
    verlauf_.push_back(std::move(e));
}

const NativZeitversetztesIch::Eintrag* NativZeitversetztesIch::gewaehlt(double jetzt) const {
    const Eintrag* g = nullptr;
    for (const Eintrag& e : verlauf_) {
        // Stopping at the first entry that is too young relies on the queue's time order. With
        // ages of 4.9, 4.5, 4.1 and 3.8 s the one of 4.1 s is returned. The pointer is good only
        // until that entry leaves the queue.
        if (jetzt - e.zeit < kVerzoegerung) break;
        g = &e;
    }
    return g;
}

bool NativZeitversetztesIch::abschnitt(EffektSchritt& s, const std::vector<Punkt>& punkte,
                                       const GesichtsPunkte::Ausschnitt& box, double) {
    const Eintrag* frueher = gewaehlt(uhr());
    Textur* kl = klein();
    if (!frueher || !kl) return false;

    Textur* alt = textur("alt");
    Textur* bild = textur("bild");
    Textur* alpha = textur("alpha");
    if (!alt || !bild || !alpha) return false;
    const GDaten d = GDaten::aus(box, punkte);
    Puffer daten = d.puffer();
    Puffer zaehl = zaehler(8);
    if (!daten || !zaehl) return false;
    const Vier kasten = d.box;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;

    // The source rectangle is the recorded b x h, not the texture's size. Old and present points
    // share one triangle list, so both must have the same point order.
    netz(s, frueher->textur, Vier{0.0f, 0.0f, static_cast<float>(frueher->b), static_cast<float>(frueher->h)}, *alt,
         daten, kasten, frueher->punkte, punkte, GesichtsPunkte::vorlageDreiecke());
    // summen gathers its values from the present and the warped face, and bild reads them, so it
    // has to run second.
    s.rechnen(k("summen"), {kl, alt}, {&daten, &zaehl}, w, h);
    s.rechnen(k("bild"), {alt, bild, alpha}, {&daten, &zaehl}, w, h);
    return true;
}
