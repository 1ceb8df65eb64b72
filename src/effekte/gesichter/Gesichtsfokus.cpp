/*
 * Finds faces by shrinking the frame to a working copy, running the face source on it and dividing
 * the boxes by the copy's size. Without a source, a picture or a copy the list is empty.
 */
#include "Gesichtsfokus.h"

#include <algorithm>

#include "ArbeitsBild.h"
#include "GesichtsErkennung.h"
#include "GesichtsPunkte.h"

Gesichtsfokus::Gesichtsfokus() : quelle_(GesichtsErkennung::standardQuelle()) {}

std::shared_ptr<const Gesichtsfokus> Gesichtsfokus::programm() {
    static const std::shared_ptr<const Gesichtsfokus> f = std::make_shared<Gesichtsfokus>();
    return f;
}

std::vector<FOGesichtsrechteck> Gesichtsfokus::finden(const BGRABild& bild) const {
    if (!quelle_ || bild.breite < 1 || bild.hoehe < 1) return {};
    // The face effects' working size: detection cost does not grow with the video.
    const auto [w, h] = GesichtsPunkte::arbeitsgroesse(bild.breite, bild.hoehe, 512);
    const PixelPuffer pp{PixelPuffer::Format::bgra8, bild.breite, bild.hoehe, bild.breite * 4, bild.daten.data()};
    const auto a = ArbeitsBild::aus(pp, w, h);
    if (!a) return {};
    std::vector<FOGesichtsrechteck> aus;
    for (const GesichtsFund& f : quelle_->finden(*a)) {
        const float x0 = std::clamp(f.rechteck.x / w, 0.0f, 1.0f), y0 = std::clamp(f.rechteck.y / h, 0.0f, 1.0f);
        const float x1 = std::clamp((f.rechteck.x + f.rechteck.b) / w, 0.0f, 1.0f);
        const float y1 = std::clamp((f.rechteck.y + f.rechteck.h) / h, 0.0f, 1.0f);
        // The edges are clamped separately, so a box wholly outside the picture collapses and is
        // dropped: x from -30 to -5 gives 0 and 0.
        if (x1 > x0 && y1 > y0) aus.push_back({x0, y0, x1 - x0, y1 - y0});
    }
    return aus;
}
