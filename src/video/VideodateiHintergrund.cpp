// Decoding off the GUI thread: the work runs on Qt's global pool, the
// outcome comes back through the application object's event queue and is
// handed on only while the caller's context object still exists.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <new>

#include "Videodatei.h"

namespace Videodatei {

namespace {

template <class Antwort, class Arbeit>
void imHintergrund(QObject* kontext, std::function<void(Antwort)> fertig, Arbeit arbeit) {
    QPointer<QObject> wache(kontext);
    const bool bewacht = kontext != nullptr;
    QThreadPool::globalInstance()->start([wache, bewacht, fertig = std::move(fertig), arbeit = std::move(arbeit)]() mutable {
        // Shared so the queued call stays copyable however large the result.
        auto antwort = std::make_shared<std::optional<Antwort>>();
        try {
            antwort->emplace(arbeit());
        } catch (const Videofehler& f) {
            antwort->emplace(f);
        } catch (const std::bad_alloc&) {
            antwort->emplace(Videofehler::keinLeser("nicht genug Speicher"));
        } catch (const std::exception& e) {
            antwort->emplace(Videofehler::keinLeser(e.what()));
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [wache, bewacht, fertig = std::move(fertig), antwort] {
                if (!bewacht || wache) fertig(std::move(**antwort));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace

void dauerImHintergrund(const std::filesystem::path& datei, QObject* kontext,
                        std::function<void(DauerAntwort)> fertig) {
    imHintergrund<DauerAntwort>(kontext, std::move(fertig), [datei] { return DauerAntwort(dauer(datei)); });
}

void lesenImHintergrund(const std::filesystem::path& datei, double start, double sekunden, double abtastrate,
                        QObject* kontext, std::function<void(LeseAntwort)> fertig) {
    imHintergrund<LeseAntwort>(kontext, std::move(fertig), [=] {
        return LeseAntwort(lesen(datei, start, sekunden, abtastrate));
    });
}

}  // namespace Videodatei
