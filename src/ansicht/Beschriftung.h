#pragma once
// Texts for menus, buttons, group titles and tabs: Qt reads a single "&"
// there as the mark of a shortcut letter, so "Retro & VHS" would show as
// "Retro _VHS" or lose the ampersand. The program uses no such letters;
// every title, whether our own or made of data (effect and device names,
// records), goes through `woertlich` and shows exactly as written.

#include <QString>

namespace Beschriftung {

inline QString woertlich(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace Beschriftung
