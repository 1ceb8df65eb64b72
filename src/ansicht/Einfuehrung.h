#pragma once
// The introduction's eight pages: a symbol, a title, a paragraph and three
// or four points each. Texts that name keys are shown in Linux words
// ("Strg+Z"). Built once on first use; main thread only.

#include <QString>
#include <QStringList>

#include <vector>

struct EinfuehrungSeite {
    QString symbol;  // which picture stands beside the text
    QString titel;
    QString text;
    QStringList punkte;
};

namespace Einfuehrung {

const std::vector<EinfuehrungSeite>& seiten();

}  // namespace Einfuehrung
