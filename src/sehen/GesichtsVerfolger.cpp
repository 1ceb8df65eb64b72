/*
 * Keeps one face's points on the moving picture between detections that arrive late. Both public
 * entries lead to `schritt`, which first carries the points into the new frame by flow, then takes
 * over a finished detection and last submits the next one. A result describes the frame it was
 * submitted with, so the pyramid of that frame is kept in `eingereichtGrau_` and the result is
 * followed from there to the present frame before it is compared with the points. At most one job
 * exists at a time, so `eingereicht_` is always the time of the current one.
 */
#include "GesichtsVerfolger.h"

#include <chrono>

namespace {

// Seconds on a monotonic clock since the first call, so a float of it stays
// fine-grained however long the machine has been up.
double programmUhr() {
    using Uhr = std::chrono::steady_clock;
    static const Uhr::time_point start = Uhr::now();
    return std::chrono::duration<double>(Uhr::now() - start).count();
}

Punkt augenMitte(const std::vector<Punkt>& p) {
    return (p[GesichtsPunkte::kLinkesAuge] + p[GesichtsPunkte::kRechtesAuge]) / 2.0f;
}

}  // namespace

GesichtsVerfolger::GesichtsVerfolger()
    : GesichtsVerfolger(GesichtsErkennung::standardQuelle(), GesichtsErkennung::arbeiter()) {}

GesichtsVerfolger::GesichtsVerfolger(std::shared_ptr<GesichtsQuelle> quelle, Arbeiter& arbeiter)
    : uhr(programmUhr), quelle_(std::move(quelle)), arbeiter_(&arbeiter) {}

GesichtsVerfolger::~GesichtsVerfolger() {
    if (auftrag_) auftrag_->abbrechen();
}

std::optional<std::vector<Punkt>> GesichtsVerfolger::aktualisieren(const ArbeitsBild& bild) {
    return schritt(bild, nullptr);
}

std::optional<std::vector<Punkt>> GesichtsVerfolger::aktualisieren(std::shared_ptr<const ArbeitsBild> bild) {
    // The reference is taken before the call because the order in which arguments are evaluated is
    // unspecified; the pointer could already be moved from. It must not be null.
    const ArbeitsBild& b = *bild;
    return schritt(b, std::move(bild));
}

std::optional<std::vector<Punkt>> GesichtsVerfolger::schritt(const ArbeitsBild& bild,
                                                             std::shared_ptr<const ArbeitsBild> geteilt) {
    std::shared_ptr<FlussBild> neu;
    if (!vorrat_.empty()) {
        neu = std::move(vorrat_.back());
        vorrat_.pop_back();
        neu->neu(bild.grau);
    } else {
        neu = std::make_shared<FlussBild>(bild.grau);
    }
    const double jetzt = uhr();

    // Flow needs two frames of equal size. The reset also puts `eingereicht_` far into the past,
    // so this same call submits a new detection.
    if (grau_ && (grau_->breite() != neu->breite() || grau_->hoehe() != neu->hoehe())) zuruecksetzen();

    if (punkte_ && grau_) {
        punkte_ = OptischerFluss::verfolgen(*grau_, *neu, *punkte_);
        if (!punkte_) seit_.reset();
    }
    // If this frame is also the submitted one, its count is above one and it is not pooled here
    // but when `eingereichtGrau_` lets it go.
    zuruecklegen(std::move(grau_));
    grau_ = neu;

    bool laeuft = false;
    if (auftrag_) {
        if (!auftrag_->fertig()) {
            laeuft = true;
        } else {
            std::optional<std::vector<Punkt>> ergebnis = auftrag_->ergebnis();
            auftrag_.reset();
            if (!ergebnis) {
                punkte_.reset();
                seit_.reset();
            } else if (jetzt - eingereicht_ > 0.7) {
                // Too old for the face that is there now.
                punkte_.reset();
                seit_.reset();
            } else {
                std::vector<Punkt> r = std::move(*ergebnis);
                if (eingereichtGrau_) {
                    // If the flow fails, the result stays where it was detected.
                    if (auto bewegt = OptischerFluss::verfolgen(*eingereichtGrau_, *neu, r)) r = std::move(*bewegt);
                }
                std::vector<Punkt> neuePunkte;
                if (punkte_) {
                    const float m = laenge(augenMitte(r) - augenMitte(*punkte_));
                    const float grenze =
                        0.6f * laenge(r[GesichtsPunkte::kLinkesAuge] - r[GesichtsPunkte::kRechtesAuge]);
                    // With the eyes 50 pixels apart, a shift of the eye midpoint below 30 pixels
                    // counts as the same face. A point at 100 whose detection says 110 then moves
                    // to 103, which damps the jitter of single detections.
                    if (grenze > m) {
                        const std::size_t n = std::min(r.size(), punkte_->size());
                        neuePunkte.resize(n);
                        for (std::size_t i = 0; i < n; ++i)
                            neuePunkte[i] = (*punkte_)[i] + (r[i] - (*punkte_)[i]) * 0.3f;
                    } else {
                        // A jump: another face or a cut; the face's time starts again.
                        neuePunkte = std::move(r);
                        seit_.reset();
                    }
                } else {
                    neuePunkte = std::move(r);
                }
                punkte_ = std::move(neuePunkte);
                gesehen_ = jetzt;
                if (!seit_) seit_ = jetzt;
            }
        }
    }

    if (!laeuft && jetzt - eingereicht_ >= 0.09) {
        eingereicht_ = jetzt;
        zuruecklegen(std::move(eingereichtGrau_));
        eingereichtGrau_ = neu;
        // A plain reference need not outlive this call, so the job gets its own copy, made only
        // when one is really submitted.
        if (!geteilt) geteilt = std::make_shared<const ArbeitsBild>(bild);
        auftrag_ = GesichtsErkennung::Auftrag::starten(std::move(geteilt), quelle_, *arbeiter_);
    }

    // `gesehen_` is the time of the takeover, so the half second counts from there and not from
    // the submission.
    if (punkte_ && jetzt - gesehen_ <= 0.5 && seit_) return punkte_;
    return std::nullopt;
}

void GesichtsVerfolger::zuruecklegen(std::shared_ptr<FlussBild> alt) {
    // Only a frame that nothing else refers to; two spares cover the frame
    // and the submitted one that are let go in one step.
    if (alt && alt.use_count() == 1 && vorrat_.size() < 2) vorrat_.push_back(std::move(alt));
}

void GesichtsVerfolger::zuruecksetzen() {
    if (auftrag_) auftrag_->abbrechen();
    auftrag_.reset();
    punkte_.reset();
    grau_.reset();
    eingereichtGrau_.reset();
    gesehen_ = 0.0;
    eingereicht_ = -1e9;
    seit_.reset();
}
