// The export panel without running it modally: its type choices, the format
// it preselects from the setting, the name field following the format, and
// what confirming and cancelling do to the setting.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "Einstellungen.h"
#include "Exportdialog.h"

namespace {

class ExportdialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
        s.remove(QStringLiteral("exportFormat"));
        s.sync();
    }

    static QString nameFeld(Exportdialog& d) {
        const auto* feld = d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return feld ? feld->text() : QString();
    }

    // What the player's choice in the type pop-up sends.
    static void waehlen(Exportdialog& d, Audioformat f) {
        const QString filter = Exportdialog::filter().at(static_cast<qsizetype>(f));
        d.panel().selectNameFilter(filter);
        emit d.panel().filterSelected(filter);
    }
};

TEST_F(ExportdialogTest, EinFilterJeFormatInDerReihenfolgeDesPopups) {
    EXPECT_EQ(Exportdialog::filter(), QStringList({"WAV (32-bit float) (*.wav)", "AIFF (24-bit) (*.aiff)",
                                                   "FLAC (24-bit) (*.flac)", "Apple Lossless (M4A) (*.m4a)",
                                                   "AAC 256 kbit/s (M4A) (*.m4a)"}));
}

TEST_F(ExportdialogTest, VorauswahlAusDerEinstellung) {
    struct Fall {
        const char* gespeichert;  // nullptr: nothing stored
        Audioformat format;
        const char* filter;
        const char* name;
    };
    const Fall faelle[] = {
        {nullptr, Audioformat::wav, "WAV (32-bit float) (*.wav)", "Spur1.wav"},
        {"m4a", Audioformat::aac, "AAC 256 kbit/s (M4A) (*.m4a)", "Spur1.m4a"},
        {"aac", Audioformat::aac, "AAC 256 kbit/s (M4A) (*.m4a)", "Spur1.m4a"},
        {"alac", Audioformat::alac, "Apple Lossless (M4A) (*.m4a)", "Spur1.m4a"},
        {"flac", Audioformat::flac, "FLAC (24-bit) (*.flac)", "Spur1.flac"},
        {"aiff", Audioformat::aiff, "AIFF (24-bit) (*.aiff)", "Spur1.aiff"},
        {"mp3", Audioformat::wav, "WAV (32-bit float) (*.wav)", "Spur1.wav"},
    };
    for (const auto& f : faelle) {
        QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
        if (f.gespeichert) s.setValue(QStringLiteral("exportFormat"), QString::fromUtf8(f.gespeichert));
        else s.remove(QStringLiteral("exportFormat"));
        s.sync();
        Exportdialog d(QStringLiteral("Spur 1 sichern"), QStringLiteral("Spur1"));
        EXPECT_EQ(d.format(), f.format) << (f.gespeichert ? f.gespeichert : "-");
        EXPECT_EQ(d.panel().selectedNameFilter(), QString::fromUtf8(f.filter));
        EXPECT_EQ(nameFeld(d), QString::fromUtf8(f.name));
        EXPECT_EQ(d.panel().windowTitle(), QStringLiteral("Spur 1 sichern"));
        EXPECT_EQ(d.panel().acceptMode(), QFileDialog::AcceptSave);
    }
}

TEST_F(ExportdialogTest, NamensfeldFolgtDemFormat) {
    Exportdialog d(QStringLiteral("Alle Spuren exportieren"), QStringLiteral("Set.1-Export"));
    EXPECT_EQ(nameFeld(d), QStringLiteral("Set.1-Export.wav"));
    waehlen(d, Audioformat::flac);
    EXPECT_EQ(d.format(), Audioformat::flac);
    EXPECT_EQ(nameFeld(d), QStringLiteral("Set.1-Export.flac"));
    EXPECT_EQ(d.panel().defaultSuffix(), QStringLiteral("flac"));
    waehlen(d, Audioformat::alac);
    EXPECT_EQ(nameFeld(d), QStringLiteral("Set.1-Export.m4a"));
    // An emptied field becomes the bare extension.
    d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
    waehlen(d, Audioformat::aiff);
    EXPECT_EQ(nameFeld(d), QStringLiteral(".aiff"));
}

TEST_F(ExportdialogTest, BestaetigenMerktDasFormatAbbrechenNicht) {
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    struct Fall {
        Audioformat format;
        const char* datei;
        const char* gespeichert;
    };
    const Fall faelle[] = {{Audioformat::alac, "Mix.m4a", "alac"},
                           {Audioformat::aac, "Mix.m4a", "m4a"},
                           {Audioformat::flac, "Mix.flac", "flac"},
                           {Audioformat::wav, "Mix.wav", "wav"}};
    for (const auto& f : faelle) {
        Einstellungen::exportFormat.schreiben(QStringLiteral("aiff"));
        Exportdialog d(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
        d.panel().setDirectory(ordner.path());
        waehlen(d, f.format);
        static_cast<QDialog&>(d.panel()).accept();  // the OK button
        const auto wahl = d.auswerten(d.panel().result());
        ASSERT_TRUE(wahl.has_value()) << f.gespeichert;
        EXPECT_EQ(wahl->format, f.format);
        EXPECT_EQ(wahl->datei, std::filesystem::path(QDir(ordner.path()).filePath(f.datei).toStdString()));
        EXPECT_EQ(Einstellungen::exportFormat.lesen(), QString::fromUtf8(f.gespeichert));
    }

    Einstellungen::exportFormat.schreiben(QStringLiteral("aiff"));
    Exportdialog d(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
    waehlen(d, Audioformat::flac);
    d.panel().reject();
    EXPECT_EQ(d.auswerten(d.panel().result()), std::nullopt);
    EXPECT_EQ(Einstellungen::exportFormat.lesen(), QStringLiteral("aiff"));
}

}  // namespace
