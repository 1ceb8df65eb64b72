#pragma once
// The model's sentences for the player: localizable, the German sentence is
// the key, numbers go in as integers through %1, %2 ...; key symbols are
// read in Linux words. Only the model's own files include this.

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Tastenbelegung.h"

namespace Modelltext {

inline QString satz(const char* deutsch) {
    return Tastenbelegung::lesbar(QCoreApplication::translate("AppModell", deutsch));
}

inline QString zahl(int64_t n) { return QString::number(static_cast<qlonglong>(n)); }

inline QString text(const std::string& s) { return QString::fromStdString(s); }

// A number through a printf format ("%.2f"): always a decimal point.
inline QString fest(const char* format, double wert) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, format, wert);
    return QString::fromLatin1(puffer);
}

}  // namespace Modelltext
