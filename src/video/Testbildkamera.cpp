/*
 * Paces drawn pictures against the steady clock: `oeffnen` makes the first one due at once, and
 * `lesen` sleeps until the due time, moves it on and draws the next number. The picture number
 * runs on across closing and reopening.
 */
#include "Testbildkamera.h"

#include <QColor>

#include <algorithm>
#include <thread>

namespace {

constexpr auto kScheibe = std::chrono::milliseconds(4);

}  // namespace

Testbildkamera::Testbildkamera(int breite, int hoehe, double bilderJeSekunde)
    : breite_(std::clamp(breite, 2, 4096)),
      hoehe_(std::clamp(hoehe, 2, 4096)),
      abstand_(std::chrono::nanoseconds(static_cast<int64_t>(1e9 / std::clamp(bilderJeSekunde, 1.0, 240.0)))) {}

std::string Testbildkamera::einrichten() { return "Testbild"; }

bool Testbildkamera::oeffnen() {
    offen_ = true;
    // An interrupt left from an earlier run would otherwise end the first read.
    unterbrochen_ = false;
    naechstes_ = std::chrono::steady_clock::now();
    return true;
}

QImage Testbildkamera::lesen() {
    if (!offen_) return {};
    for (;;) {
        // The exchange uses the interrupt up, so it ends one read and not the next as well.
        if (unterbrochen_.exchange(false)) return {};
        const auto jetzt = std::chrono::steady_clock::now();
        if (jetzt >= naechstes_) break;
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(naechstes_ - jetzt, kScheibe));
    }
    // A late reader gets the next picture at once but does not catch up in a burst.
    naechstes_ = std::max(naechstes_ + abstand_, std::chrono::steady_clock::now());
    return bild(nummer_++);
}

void Testbildkamera::unterbrechen() { unterbrochen_ = true; }

void Testbildkamera::schliessen() { offen_ = false; }

QImage Testbildkamera::bild(int64_t n) const {
    QImage b(breite_, hoehe_, QImage::Format_RGB32);
    // At 640 wide the bar is 40 columns and moves by 8: picture 79 starts it at 632, cut off at
    // the edge, and picture 80 at 0 again.
    const int balken = static_cast<int>((n * 8) % breite_);
    for (int y = 0; y < hoehe_; ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(b.scanLine(y));
        for (int x = 0; x < breite_; ++x) {
            const bool imBalken = x >= balken && x < balken + breite_ / 16;
            zeile[x] = imBalken ? qRgb(255, 255, 255) : qRgb(x * 255 / breite_, y * 255 / hoehe_, 96);
        }
    }
    return b;
}
