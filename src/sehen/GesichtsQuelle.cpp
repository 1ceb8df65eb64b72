/*
 * Hands out a settable list of faces under one lock, so the faces can be swapped while another
 * thread asks for them.
 */
#include "GesichtsQuelle.h"

void FesteGesichtsQuelle::setzen(std::vector<Gesicht> gesichter) {
    std::lock_guard<std::mutex> g(sperre_);
    gesichter_ = std::move(gesichter);
}

int FesteGesichtsQuelle::anfragen() const {
    std::lock_guard<std::mutex> g(sperre_);
    return anfragen_;
}

std::vector<GesichtsFund> FesteGesichtsQuelle::finden(const ArbeitsBild&) {
    std::lock_guard<std::mutex> g(sperre_);
    ++anfragen_;
    std::vector<GesichtsFund> funde;
    for (const Gesicht& gesicht : gesichter_) funde.push_back(gesicht.fund);
    return funde;
}

GesichtsRegionen FesteGesichtsQuelle::regionen(const ArbeitsBild&, const GesichtsFund& fund) {
    std::lock_guard<std::mutex> g(sperre_);
    for (const Gesicht& gesicht : gesichter_) {
        const Gesichtsrechteck& r = gesicht.fund.rechteck;
        // Exact float comparison works because `finden` hands out unchanged copies of these
        // rectangles; of two faces with equal rectangles the first one answers.
        if (r.x == fund.rechteck.x && r.y == fund.rechteck.y && r.b == fund.rechteck.b && r.h == fund.rechteck.h)
            return gesicht.regionen;
    }
    return {};
}
