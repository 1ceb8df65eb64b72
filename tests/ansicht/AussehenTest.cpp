// Qt's own dialogs speak German and are as dark as the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "Aussehen.h"
#include "Studio.h"

TEST(Aussehen, QtsDialogeSprechenDeutsch) {
    QTranslator* deutsch = Aussehen::deutschLaden();
    ASSERT_NE(deutsch, nullptr) << "qtbase_de missing: scripts/setup.sh installs qt6-translations-l10n";
    // Takes the translator out of the application before deleting it, even if the test ends early.
    // Declared before the button box, it is destroyed after it.
    struct Ende {
        QTranslator* t;
        ~Ende() {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    } ende{deutsch};
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Suchen in:");
    // Built only after the translator is in place, because the standard buttons get their texts
    // when they are created.
    QDialogButtonBox knoepfe(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    EXPECT_EQ(knoepfe.button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
    // The ampersand marking a keyboard shortcut is removed, so only the word itself is compared.
    EXPECT_EQ(knoepfe.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')).toStdString(), "Ja");
}

TEST(Aussehen, MenuesUndDialogeSindDunkel) {
    // The palette belongs to the whole application, so it is saved here and put back at the end
    // for the tests that follow in this process.
    const QPalette vorher = QApplication::palette();
    Aussehen::dunkelAnwenden();
    // Windows of their own: they inherit nothing from the main view.
    QMenu menue;
    QMessageBox frage;
    QFileDialog dateien;
    for (QWidget* w : {static_cast<QWidget*>(&menue), static_cast<QWidget*>(&frage), static_cast<QWidget*>(&dateien)}) {
        EXPECT_EQ(w->palette().color(QPalette::Window), Studio::hintergrundUnten) << w->metaObject()->className();
        EXPECT_EQ(w->palette().color(QPalette::WindowText), Studio::text) << w->metaObject()->className();
        // Lightness runs from 0 to 255, so the limit demands the darkest quarter without fixing an
        // exact colour.
        EXPECT_LT(w->palette().color(QPalette::Base).lightness(), 64) << w->metaObject()->className();
    }
    QApplication::setPalette(vorher);
}
