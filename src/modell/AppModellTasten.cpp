// Key and mouse monitors: two event filters on the application object. The
// key filter gives the main window its single-key controls without taking
// keys from text fields, popups, modal dialogs or menu shortcuts; the mouse
// filter remembers, at a context click, the needle of the turntable nearest
// to the pointer, so the context menu that opens next acts on where the
// needle was at the click.
//
// Both hold the model weakly and pass every event on once it is gone.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>

#include "AppModell.h"

namespace {

// Whether the focused object edits text (a line edit, a text view, a spin
// box): those take their keys themselves.
bool textfeldHatFokus() {
    QObject* fokus = QGuiApplication::focusObject();
    if (!fokus) return false;
    QInputMethodQueryEvent frage(Qt::ImEnabled);
    QCoreApplication::sendEvent(fokus, &frage);
    return frage.value(Qt::ImEnabled).toBool();
}

class Tastenfilter final : public QObject {
public:
    explicit Tastenfilter(AppModell* modell) : modell_(modell) {}

protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::KeyPress || !modell_) return false;
        // A key travels from the window to the focused widget and up its
        // parents, passing here each time. Only a passed key travels on, and
        // a passed key passes again (the state has not changed), so looking
        // at every stop does nothing twice; synthetic keys sent straight to a
        // widget are seen too.
        const auto* taste = static_cast<QKeyEvent*>(ereignis);
        const auto w = modell_->tastenWirkung(taste->key(), taste->modifiers(), taste->text(), textfeldHatFokus());
        return modell_->tasteAnwenden(w);
    }

private:
    QPointer<AppModell> modell_;
};

class Kontextfilter final : public QObject {
public:
    explicit Kontextfilter(AppModell* modell) : modell_(modell) {}

protected:
    bool eventFilter(QObject*, QEvent* ereignis) override {
        if (ereignis->type() != QEvent::MouseButtonPress || !modell_) return false;
        // Seen at the window and again at the widget under the pointer, with
        // the same window position: remembering the needle twice is harmless.
        const auto* maus = static_cast<QMouseEvent*>(ereignis);
        // The turntable's own rule: a right click or a Ctrl-click.
        if (Tastenbelegung::kontextKlick(maus->button(), maus->modifiers())) modell_->kontextKlick(maus->scenePosition());
        return false;  // the context menu opens as usual
    }

private:
    QPointer<AppModell> modell_;
};

}  // namespace

void AppModell::tastenInstallieren() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || tastenMonitor_) return;
    tastenMonitor_ = std::make_unique<Tastenfilter>(this);
    kontextMonitor_ = std::make_unique<Kontextfilter>(this);
    app->installEventFilter(tastenMonitor_.get());
    app->installEventFilter(kontextMonitor_.get());
}

Tastenbelegung::Wirkung AppModell::tastenWirkung(int taste, Qt::KeyboardModifiers modifikatoren, const QString& zeichen,
                                                bool textfeld) const {
    return Tastenbelegung::wirkung(taste, modifikatoren, zeichen,
                                   {einfuehrungOffen_, textfeld, taktstrichBlatt_.has_value(), umfeld_.tastaturAnderswo()});
}

bool AppModell::tasteAnwenden(const Tastenbelegung::Wirkung& wirkung) {
    using B = Tastenbelegung::Befehl;
    switch (wirkung.befehl) {
        case B::durchlassen: return false;
        case B::schlucken: return true;
        case B::einfuehrungWeiter: einfuehrungWeiter(); return true;
        case B::einfuehrungSchliessen: einfuehrungSchliessen(); return true;
        case B::einfuehrungZurueck: einfuehrungBlaettern(-1); return true;
        case B::klick:
            if (wirkung.spur < 0 || wirkung.spur >= static_cast<int64_t>(spuren_.size())) return false;
            klick(wirkung.spur, {});
            return true;
        case B::tippen: tippen(); return true;
        case B::sync: allesInDenTakt(); return true;
        case B::markierungLoeschen:
            setzen(markierungLoeschen_, markierungLoeschen_ + 1, &AppModell::markierungLoeschenGeaendert);
            return true;
    }
    return false;
}

bool AppModell::kontextKlick(QPointF punkt) {
    // The nearest centre; on a tie the first in track order stays.
    std::optional<int64_t> naechste;
    double abstand = 0.0;
    for (const auto& [spur, mitte] : tellerMitten_) {
        const double d = std::hypot(mitte.x() - punkt.x(), mitte.y() - punkt.y());
        if (!naechste || d < abstand) {
            naechste = spur;
            abstand = d;
        }
    }
    if (!naechste || *naechste < 0 || *naechste >= static_cast<int64_t>(spuren_.size())) return false;
    nadelMerken(*naechste);
    return true;
}

void AppModell::nadelMerken(int64_t spur) {
    pruefeSpur(spur);
    nadelBeimKontext_[spur] = Nadel{tonmaschine_->stellung(spur), jetzt()};
}
