#pragma once
// For the view tests: the model on the offline driver (no timer, no
// monitors; tests call tick() by hand), an empty settings store, and mouse
// and key events sent straight to widgets found by their identifiers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppModell.h"
#include "GPU.h"
#include "OfflineTreiber.h"
#include "Videobildgeber.h"
#include "Videoeffekte.h"

namespace ansicht {

inline void einstellungenLeeren() {
    QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
    s.clear();
    s.sync();
}

// A started model without a start tempo and without the introduction;
// `ohneMikro`: the input is refused; `mehr` adds to the model's surroundings
// (panels, preview output, the effect library). Without the effect library
// by default (as without a GPU): compiling every kernel on llvmpipe would
// cost each test that shows the main window seconds it never looks at.
struct Modell {
    explicit Modell(bool ohneMikro = false, const std::function<void(AppModell::Umfeld&)>& mehr = {}) {
        einstellungenLeeren();
        auto t = std::make_unique<OfflineTreiber>();
        treiber = t.get();
        treiber->lage.ausgangRate = 48000.0;
        treiber->lage.eingangRate = 48000.0;
        AppModell::Umfeld u;
        u.protokoll = [](std::string_view) {};
        u.umgebung = [ohneMikro](std::string_view n) -> std::optional<std::string> {
            if (n == "VINDORA_OHNE_STARTTEMPO") return std::string("1");
            if (n == "VINDORA_OHNE_MIKRO" && ohneMikro) return std::string("1");
            return std::nullopt;
        };
        u.umgebungsNamen = [] { return std::vector<std::string>{"VINDORA_OHNE_STARTTEMPO"}; };
        u.uhr = [this] { return zeit; };
        u.wenigerBewegung = [] { return false; };
        u.geraete = [] { return std::vector<Audiogeraet>{{1, "ALSA:Eins", "Eins", 2, 2}}; };
        u.geraeteBeobachten = [](std::function<void()>) {};
        u.standardEingang = [] { return std::optional<uint32_t>{}; };
        u.taktStarten = false;
        u.monitoreInstallieren = false;
        u.videoBildgeber = [] {
            return std::make_shared<Videobildgeber>([]() -> std::unique_ptr<Videoeffekte> {
                throw GPUFehler(GPUFehler::Fall::keinGeraet, "keine Effekte");
            });
        };
        if (mehr) mehr(u);
        m = std::make_unique<AppModell>(std::move(t), std::move(u));
        m->starten();
        QCoreApplication::processEvents();
        m->einfuehrungSchliessen();
    }
    ~Modell() { einstellungenLeeren(); }

    // `n` frames of input (noise unless silent) and output, block by block,
    // with the model's tick every 1600 frames.
    void laufen(int64_t n, bool still = false) {
        std::vector<float> block(512);
        for (int64_t ab = 0; ab < n; ab += 512) {
            for (float& w : block) {
                saat = saat * 1664525u + 1013904223u;
                w = still ? 0.0f : (static_cast<float>(saat >> 8) / 16777216.0f - 0.5f);
            }
            treiber->eingabe(block);
            treiber->ausgabe(512);
            zeit += 512.0 / 48000.0;
            if ((seitTick += 512) >= 1600) {
                seitTick = 0;
                m->tick();
            }
        }
    }

    // A loop of `sekunden` that plays on track `i`.
    void spielt(int64_t i, double sekunden = 2.0) {
        std::vector<float> werte(static_cast<size_t>(sekunden * 48000.0), 0.1f);
        m->tonmaschine().laden(i, werte, false);
        m->tick();
        ASSERT_EQ(m->spur(i).zustand, Spurzustand::wiedergabe);
    }

    OfflineTreiber* treiber = nullptr;
    std::unique_ptr<AppModell> m;
    double zeit = 1000.0;
    uint32_t saat = 3;
    int64_t seitTick = 0;
};

template <class W = QWidget>
W* finde(QWidget& wurzel, const QString& name) {
    W* w = wurzel.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

inline void maus(QWidget* w, QEvent::Type art, QPointF punkt, Qt::KeyboardModifiers tasten = Qt::NoModifier,
                 Qt::MouseButton knopf = Qt::LeftButton) {
    const Qt::MouseButtons gedrueckt = art == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(knopf);
    QMouseEvent e(art, punkt, w->mapToGlobal(punkt), art == QEvent::MouseMove ? Qt::NoButton : knopf,
                  art == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : gedrueckt, tasten);
    QCoreApplication::sendEvent(w, &e);
}

inline void klicken(QWidget* w, QPointF punkt, Qt::KeyboardModifiers tasten = Qt::NoModifier) {
    maus(w, QEvent::MouseButtonPress, punkt, tasten);
    maus(w, QEvent::MouseButtonRelease, punkt, tasten);
}

inline void klicken(QWidget* w, Qt::KeyboardModifiers tasten = Qt::NoModifier) {
    klicken(w, QRectF(w->rect()).center(), tasten);
}

// A drag from `von` by `um`, in `schritte` moves.
inline void ziehen(QWidget* w, QPointF von, QPointF um, int schritte = 5) {
    maus(w, QEvent::MouseButtonPress, von);
    for (int i = 1; i <= schritte; ++i) maus(w, QEvent::MouseMove, von + um * (static_cast<double>(i) / schritte));
    maus(w, QEvent::MouseButtonRelease, von + um);
}

inline void taste(QWidget* w, int taste, const QString& text = {}) {
    QKeyEvent druck(QEvent::KeyPress, taste, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &druck);
    QKeyEvent los(QEvent::KeyRelease, taste, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &los);
}

}  // namespace ansicht
