#pragma once
// Pieces the model's video tests share: waiting for a load, flat pictures,
// a camera that delivers only what the test hands it, a "video" folder
// written by hand.

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "Kameraquelle.h"
#include "ModellHilfen.h"
#include "Videofehler.h"
#include "Videoplatte.h"

namespace videotest {

// A started model without a start tempo, the introduction closed;
// `anpassen` may fill in more of the surroundings first.
inline std::unique_ptr<modell::Aufbau> gestartet(const std::function<void(AppModell::Umfeld&)>& anpassen = {}) {
    auto a = std::make_unique<modell::Aufbau>(
        48000.0, std::map<std::string, std::string>{{"VINDORA_OHNE_STARTTEMPO", "1"}}, anpassen);
    a->starten();
    a->m->einfuehrungSchliessen();
    return a;
}

// Runs the event loop until the load has ended (at most 30 s).
inline bool geladen(AppModell& m) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m.videoLaedt() && std::chrono::steady_clock::now() < ende) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !m.videoLaedt();
}

inline QImage flach(int grau, int w = 64, int h = 48) {
    QImage q(w, h, QImage::Format_RGB32);
    q.fill(QColor(grau, grau, grau));
    return q;
}

// The grey level in the middle of a picture.
inline int grau(const QImage& q) { return qGray(q.pixel(q.width() / 2, q.height() / 2)); }

// The largest difference of any colour channel between two pictures of one size.
inline int abstand(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int d = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d = std::max({d, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

inline void jpeg(const std::filesystem::path& p, const QImage& bild) {
    std::filesystem::create_directories(p.parent_path());
    QImageWriter w(QString::fromStdString(p.string()), "jpeg");
    w.setQuality(85);
    if (!w.write(bild)) throw std::runtime_error("jpeg " + p.string());
}

// A camera whose own stream is empty: the test hands pictures to the
// recorder itself, stamped with the model's clock.
class Testkamera final : public Kameraquelle {
public:
    enum class Art { gut, keine, verweigert };
    explicit Testkamera(Art art = Art::gut) : art_(art) {}
    std::string einrichten() override {
        if (art_ == Art::keine) throw Videofehler::keineKamera();
        if (art_ == Art::verweigert) throw Videofehler::kameraVerweigert();
        return "Testkamera";
    }
    bool oeffnen() override { return true; }
    QImage lesen() override { return {}; }
    void unterbrechen() override {}
    void schliessen() override {}

private:
    Art art_;
};

}  // namespace videotest
