#include "Pegel.h"

void Pegelverteiler::anmelden(std::shared_ptr<Pegelsenke> senke) { senken_.push_back(std::move(senke)); }

void Pegelverteiler::verteile(const Pegelbild& bild) {
    // By index over the count at the start: a sink that registers another
    // one may grow (and move) the list while we walk it.
    const size_t anzahlJetzt = senken_.size();
    for (size_t i = 0; i < anzahlJetzt; ++i) {
        Pegelsenke* senke = senken_[i].get();
        if (senke) senke->pegel(bild);
    }
}
