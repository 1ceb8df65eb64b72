#include "Hintergrund.h"

#include <QMetaObject>
#include <QThreadPool>

Hintergrund::Hintergrund(QObject* ziel) : zustand_(std::make_shared<Zustand>()) { zustand_->ziel = ziel; }

Hintergrund::~Hintergrund() {
    std::unique_lock l(zustand_->sperre);
    zustand_->offen = false;
    zustand_->fertig.wait(l, [this] { return zustand_->laufend == 0; });
}

void Hintergrund::starten(Arbeit arbeit) {
    {
        std::lock_guard l(zustand_->sperre);
        ++zustand_->laufend;
    }
    QThreadPool::globalInstance()->start([z = zustand_, arbeit = std::move(arbeit)] {
        std::function<void()> ergebnis;
        bool offen = false;
        {
            std::lock_guard l(z->sperre);
            offen = z->offen;
        }
        // A job that has not begun when the owner goes does not begin at all.
        if (offen) {
            try {
                ergebnis = arbeit();
            } catch (...) {
                ergebnis = nullptr;
            }
        }
        std::lock_guard l(z->sperre);
        // Posted while the owner is certainly alive; Qt drops the call if
        // the owner is destroyed before it runs.
        if (z->offen && ergebnis) QMetaObject::invokeMethod(z->ziel, std::move(ergebnis), Qt::QueuedConnection);
        --z->laufend;
        z->fertig.notify_all();
    });
}

int64_t Hintergrund::laufend() const {
    std::lock_guard l(zustand_->sperre);
    return zustand_->laufend;
}
