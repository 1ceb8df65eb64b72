/*
 * Finds a key's command by a ladder of rules in which the first match ends the search, so the
 * order of the checks decides; it holds no state. The context-click rule and the rewriting of key
 * symbols stand on their own.
 */
#include "Tastenbelegung.h"

namespace Tastenbelegung {

Wirkung wirkung(int taste, Qt::KeyboardModifiers modifikatoren, const QString& zeichen, Lage lage) {
    if (modifikatoren & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    if (lage.fremdesFenster && !lage.taktstrichBlatt) return {};
    if (lage.einfuehrungOffen) {
        switch (taste) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Right: return {Befehl::einfuehrungWeiter};
            case Qt::Key_Escape: return {Befehl::einfuehrungSchliessen};
            case Qt::Key_Left: return {Befehl::einfuehrungZurueck};
            default: return {Befehl::schlucken};
        }
    }
    // Comes before the sheet's rule, so Backspace in a focused text field edits the text and
    // leaves the marked range alone.
    if (lage.textfeld) return {};
    if (lage.taktstrichBlatt) {
        // Backspace is the key the other platform calls Delete.
        if (taste == Qt::Key_Backspace || taste == Qt::Key_Delete) return {Befehl::markierungLoeschen};
        return {};
    }
    if (zeichen.isEmpty()) return {};
    if (zeichen.size() == 1) {
        const QChar c = zeichen.at(0);
        // The key "3" gives track index 2.
        if (c >= QLatin1Char('1') && c <= QLatin1Char('5')) return {Befehl::klick, c.unicode() - '1'};
        if (c == QLatin1Char(' ')) return {Befehl::tippen};
        if (c == QLatin1Char('s') || c == QLatin1Char('S')) return {Befehl::sync};
    }
    return {};
}

bool kontextKlick(Qt::MouseButton knopf, Qt::KeyboardModifiers modifikatoren) {
    return knopf == Qt::RightButton || (knopf == Qt::LeftButton && (modifikatoren & Qt::ControlModifier));
}

QString lesbar(const QString& text) {
    QString t = text;
    struct Symbol {
        const char* zeichen;
        const char* wort;
    };
    for (const Symbol& s : {Symbol{"⌘", "Strg"}, Symbol{"⌥", "Alt"}, Symbol{"⇧", "Umschalt"}}) {
        const QString z = QString::fromUtf8(s.zeichen);
        const QString w = QString::fromUtf8(s.wort);
        // The forms with "-" and " " must go first: the bare replacement below would turn
        // "⌥-Klick" into "Alt+-Klick". Stacked symbols chain, "⌘⇧Z" to "Strg+Umschalt+Z".
        t.replace(z + QLatin1Char('-'), w + QLatin1Char('-'));
        t.replace(z + QLatin1Char(' '), w + QLatin1Char(' '));  // "mit ⌥ fein": the key alone
        t.replace(z, w + QLatin1Char('+'));
    }
    return t;
}

}  // namespace Tastenbelegung
