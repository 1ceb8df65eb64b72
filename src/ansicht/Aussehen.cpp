/*
 * Gives Qt's own widgets a dark palette and German texts. einrichten runs both steps; they share
 * no state, so a missing translation file leaves the texts as they were and the palette is still
 * applied. The palette is built on top of the application's current one, so roles that are not set
 * here keep their old colours.
 */
#include "Aussehen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "Studio.h"

namespace Aussehen {

// setColor without a group writes the active, inactive and disabled colours alike. The loop for
// greyed-out entries therefore has to stay last: placed earlier, its grey would be overwritten by
// the plain text colours.
QPalette dunklePalette(QPalette p) {
    p.setColor(QPalette::Window, Studio::hintergrundUnten);
    p.setColor(QPalette::WindowText, Studio::text);
    p.setColor(QPalette::Base, Studio::grau(0.12));
    p.setColor(QPalette::AlternateBase, Studio::grau(0.18));
    p.setColor(QPalette::Text, Studio::text);
    p.setColor(QPalette::Button, Studio::grau(0.24));
    p.setColor(QPalette::ButtonText, Studio::text);
    p.setColor(QPalette::ToolTipBase, Studio::grau(0.10));
    p.setColor(QPalette::ToolTipText, Studio::text);
    p.setColor(QPalette::PlaceholderText, Studio::textSchwach);
    p.setColor(QPalette::Highlight, Studio::akzent);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::BrightText, Studio::text);
    p.setColor(QPalette::Light, Studio::grau(0.36));
    p.setColor(QPalette::Midlight, Studio::grau(0.30));
    p.setColor(QPalette::Mid, Studio::grau(0.20));
    p.setColor(QPalette::Dark, Studio::grau(0.08));
    p.setColor(QPalette::Shadow, Qt::black);
    // Greyed-out entries of menus and dialogs stay readable on the dark ground.
    for (const auto rolle : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, rolle, Studio::grau(0.45));
    return p;
}

QTranslator* deutschLaden() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    // The application is the parent and frees the translator at its end. On failure it is deleted
    // by hand, or it would stay behind as an unused child.
    auto* uebersetzung = new QTranslator(app);
    if (!uebersetzung->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(uebersetzung)) {
        delete uebersetzung;
        return nullptr;
    }
    return uebersetzung;
}

void dunkelAnwenden() { QApplication::setPalette(dunklePalette(QApplication::palette())); }

void einrichten() {
    deutschLaden();
    dunkelAnwenden();
}

}  // namespace Aussehen
