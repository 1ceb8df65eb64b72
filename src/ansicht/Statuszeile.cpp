/*
 * Turns four values of the model into one line of text and shows it in a label. The constructor
 * styles the label, connects four change signals to the same slot and calls it once, so the text
 * is right before the first signal. The slot reads all four values afresh and hands them to the
 * static text function, which keeps no state.
 */
#include "Statuszeile.h"

#include <QFont>
#include <QPalette>

#include <cstdio>

#include "AppModell.h"
#include "Studio.h"

QString Statuszeile::statusText(const QString& meldung, const Tonmaschine::Mikrofonstatus& status, double hauptSekunden,
                          const QString& setName) {
    using Art = Tonmaschine::Mikrofonstatus::Art;
    if (!meldung.isEmpty()) return meldung;
    switch (status.art) {
        case Art::offen: return QStringLiteral("Warte auf die Mikrofon-Freigabe … Wiedergabe und Metronom laufen schon.");
        case Art::erlaubt: {
            // Negated so that NaN, like zero or a negative length, gets the ready text instead of
            // being printed.
            if (!(hauptSekunden > 0)) return QStringLiteral("Bereit. Klick auf einen Teller startet die Aufnahme.");
            char zahl[64];
            std::snprintf(zahl, sizeof zahl, "%.2f", hauptSekunden);
            QString t = QStringLiteral("Hauptschleife ") + QString::fromLatin1(zahl) + QStringLiteral(" s");
            if (!setName.isEmpty()) t += QStringLiteral(" · Set „") + setName + QStringLiteral("“");
            return t;
        }
        case Art::verweigert: return QStringLiteral("Mikrofon nicht erlaubt: Wiedergabe und Metronom gehen, Aufnahme nicht.");
        case Art::fehler: return QStringLiteral("Tonfehler: ") + QString::fromStdString(status.text);
    }
    // Reached only by a value outside the four cases above.
    return {};
}

Statuszeile::Statuszeile(AppModell& modell, QWidget* eltern) : QLabel(eltern), modell_(modell) {
    setObjectName(QStringLiteral("status"));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Studio::textSchwach);
    setPalette(p);
    setWordWrap(true);
    // By default a QLabel guesses whether its text is rich text; a message or set name containing
    // tags must appear literally.
    setTextFormat(Qt::PlainText);
    // Measured after setFont, so the two lines are those of the 12 pixel font.
    setMaximumHeight(2 * fontMetrics().lineSpacing());
    connect(&modell_, &AppModell::meldungGeaendert, this, &Statuszeile::auffrischen);
    connect(&modell_, &AppModell::mikrofonStatusGeaendert, this, &Statuszeile::auffrischen);
    connect(&modell_, &AppModell::hauptSekundenGeaendert, this, &Statuszeile::auffrischen);
    connect(&modell_, &AppModell::setNameGeaendert, this, &Statuszeile::auffrischen);
    auffrischen();
}

void Statuszeile::auffrischen() {
    setText(statusText(modell_.meldung(), modell_.mikrofonStatus(), modell_.hauptSekunden(), modell_.setName()));
}
