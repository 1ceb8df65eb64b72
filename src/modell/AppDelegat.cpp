#include "AppDelegat.h"

#include <QGuiApplication>

#include "AppModell.h"

namespace {

QPointer<AppDelegat>& zuletzt() {
    static QPointer<AppDelegat> d;
    return d;
}

}  // namespace

AppDelegat::AppDelegat(QObject* eltern) : QObject(eltern) {
    zuletzt() = this;
    QGuiApplication::setQuitOnLastWindowClosed(beendenMitLetztemFenster());
}

AppDelegat::~AppDelegat() = default;

AppDelegat* AppDelegat::aktuell() { return zuletzt(); }

AppModell* AppDelegat::modell() const { return modell_; }

void AppDelegat::modellSetzen(AppModell* modell) { modell_ = modell; }
