/*
 * Fills a menu with three help items, of which two run the callbacks passed in and one calls the
 * model directly.
 */
#include "HilfeMenue.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "AppModell.h"
#include "Beschriftung.h"

namespace HilfeMenue {

void fuellen(QMenu& menue, QAction* davor, AppModell& modell, std::function<void()> hilfeOeffnen,
             std::function<void()> handbuchOeffnen) {
    // Each item lands directly before `davor`, so the order of the calls is the order in the menu;
    // the menu owns the actions.
    auto neu = [&](const char* text) {
        auto* a = new QAction(Beschriftung::woertlich(QCoreApplication::translate("HilfeMenue", text)), &menue);
        menue.insertAction(davor, a);
        return a;
    };
    QAction* hilfe = neu("Vindora-Hilfe");
    hilfe->setObjectName(QStringLiteral("menueHilfe"));
    hilfe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    // The check lets a caller pass an empty function, which would otherwise throw when called.
    QObject::connect(hilfe, &QAction::triggered, &menue, [f = std::move(hilfeOeffnen)] {
        if (f) f();
    });
    QAction* einfuehrung = neu("Einführung …");
    einfuehrung->setObjectName(QStringLiteral("menueEinfuehrung"));
    QObject::connect(einfuehrung, &QAction::triggered, &modell, &AppModell::einfuehrungZeigen);
    QAction* handbuch = neu("Handbuch (PDF)");
    handbuch->setObjectName(QStringLiteral("menueHandbuch"));
    QObject::connect(handbuch, &QAction::triggered, &menue, [f = std::move(handbuchOeffnen)] {
        if (f) f();
    });
    // Without a following item a separator would divide nothing.
    if (davor) menue.insertSeparator(davor);
}

}  // namespace HilfeMenue
