#include "HilfeMenue.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "AppModell.h"

namespace HilfeMenue {

void fuellen(QMenu& menue, AppModell& modell, std::function<void()> hilfeOeffnen,
             std::function<void()> handbuchOeffnen) {
    QAction* hilfe = menue.addAction(QCoreApplication::translate("HilfeMenue", "Vindora-Hilfe"));
    hilfe->setObjectName(QStringLiteral("menueHilfe"));
    hilfe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Question));
    QObject::connect(hilfe, &QAction::triggered, &menue, [f = std::move(hilfeOeffnen)] {
        if (f) f();
    });
    QAction* einfuehrung = menue.addAction(QCoreApplication::translate("HilfeMenue", "Einführung …"));
    einfuehrung->setObjectName(QStringLiteral("menueEinfuehrung"));
    QObject::connect(einfuehrung, &QAction::triggered, &modell, &AppModell::einfuehrungZeigen);
    QAction* handbuch = menue.addAction(QCoreApplication::translate("HilfeMenue", "Handbuch (PDF)"));
    handbuch->setObjectName(QStringLiteral("menueHandbuch"));
    QObject::connect(handbuch, &QAction::triggered, &menue, [f = std::move(handbuchOeffnen)] {
        if (f) f();
    });
}

}  // namespace HilfeMenue
