// The export panel without running it modally: its type choices, the format
// it preselects from the setting, the name field following the format, the
// written name agreeing with the format, what confirming and cancelling do to
// the setting, and the German dates of its file list.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "Dateiwahl.h"
#include "Einstellungen.h"
#include "Exportdialog.h"

namespace {

// Drives the export panel as an ordinary object: a test builds it, sets folder, type and name
// through the panel's own widgets and signals, ends it with accept or reject, and hands the result
// to auswerten, which yields format and path or nothing. The stored format is removed before each
// test, since a new panel preselects from it. Where a modal window does open, for the replace
// question and the plain panels, a repeating timer answers it from inside that window's event
// loop.
class ExportdialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings s(QStringLiteral("Vindora"), QStringLiteral("Vindora"));
        s.remove(QStringLiteral("exportFormat"));
        // Writes the removal out, so that a settings object created later does not find the old
        // value.
        s.sync();
    }

    // fileNameEdit is the object name inside Qt's own file dialog; a native dialog has no such
    // child. A missing field gives an empty text, so the comparison fails instead of crashing.
    static QString nameFeld(Exportdialog& d) {
        const auto* feld = d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return feld ? feld->text() : QString();
    }

    // What the player's choice in the type pop-up sends.
    static void waehlen(Exportdialog& d, Audioformat f) {
        // The enum value serves as the index into the filter list, so both must keep the same
        // order; a format inserted in only one of them would select the wrong type.
        const QString filter = Exportdialog::filter().at(static_cast<qsizetype>(f));
        // selectNameFilter changes the pop-up without emitting filterSelected, so the signal has
        // to follow by hand. The filter is set first, so a receiver already finds the new
        // selection.
        d.panel().selectNameFilter(filter);
        emit d.panel().filterSelected(filter);
    }
};

TEST_F(ExportdialogTest, EinFilterJeFormatInDerReihenfolgeDesPopups) {
    // Both M4A types share the pattern *.m4a, so only the full filter text tells them apart.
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
    // "m4a" and "aac" both select AAC, while Apple Lossless has its own "alac". An unknown value
    // such as "mp3" gives WAV, just like nothing stored.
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
        // Built after the sync, because the preselection comes from the stored value.
        Exportdialog d(QStringLiteral("Spur 1 sichern"), QStringLiteral("Spur1"));
        EXPECT_EQ(d.format(), f.format) << (f.gespeichert ? f.gespeichert : "-");
        EXPECT_EQ(d.panel().selectedNameFilter(), QString::fromUtf8(f.filter));
        EXPECT_EQ(nameFeld(d), QString::fromUtf8(f.name));
        EXPECT_EQ(d.panel().windowTitle(), QStringLiteral("Spur 1 sichern"));
        EXPECT_EQ(d.panel().acceptMode(), QFileDialog::AcceptSave);
    }
}

TEST_F(ExportdialogTest, NamensfeldFolgtDemFormat) {
    // The dot in the name is deliberate: ".1-Export" must not be taken for an extension and cut
    // off when the format changes.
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
        // No case in the table uses AIFF, so a different value afterwards can only come from
        // confirming.
        Einstellungen::exportFormat.schreiben(QStringLiteral("aiff"));
        Exportdialog d(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
        d.panel().setDirectory(ordner.path());
        waehlen(d, f.format);
        // QFileDialog makes accept protected, while QDialog declares it public; the cast is what
        // allows the call.
        static_cast<QDialog&>(d.panel()).accept();  // the OK button
        const auto wahl = d.auswerten(d.panel().result());
        ASSERT_TRUE(wahl.has_value()) << f.gespeichert;
        // The first two cases both give Mix.m4a, so the path alone would not show which codec was
        // chosen.
        EXPECT_EQ(wahl->format, f.format);
        EXPECT_EQ(wahl->datei, std::filesystem::path(QDir(ordner.path()).filePath(f.datei).toStdString()));
        EXPECT_EQ(Einstellungen::exportFormat.lesen(), QString::fromUtf8(f.gespeichert));
    }

    Einstellungen::exportFormat.schreiben(QStringLiteral("aiff"));
    Exportdialog d(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
    waehlen(d, Audioformat::flac);
    // FLAC was selected before cancelling, which shows that choosing a type alone stores nothing.
    d.panel().reject();
    EXPECT_EQ(d.auswerten(d.panel().result()), std::nullopt);
    EXPECT_EQ(Einstellungen::exportFormat.lesen(), QStringLiteral("aiff"));
}

// A typed name gets the chosen format's extension before the panel accepts
// it: the file written and the question about replacing one both use it.
TEST_F(ExportdialogTest, GetippterNameBekommtDieEndungDesFormats) {
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    struct Fall {
        Audioformat format;
        const char* getippt;
        const char* datei;
    };
    // A known audio extension is replaced, so mix2.flac becomes mix2.wav. Anything else after a
    // dot belongs to the name: take.2 becomes take.2.aiff. A fitting extension keeps its spelling,
    // as in Mix.M4A.
    const Fall faelle[] = {
        {Audioformat::wav, "mix2.flac", "mix2.wav"},   {Audioformat::flac, "mix2.wav", "mix2.flac"},
        {Audioformat::aiff, "take.2", "take.2.aiff"}, {Audioformat::aac, "Mix.M4A", "Mix.M4A"},
        {Audioformat::alac, "Mix", "Mix.m4a"},
    };
    for (const auto& f : faelle) {
        Exportdialog d(QStringLiteral("Alle Spuren exportieren"), QStringLiteral("Mix"));
        d.panel().setDirectory(ordner.path());
        waehlen(d, f.format);
        d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(f.getippt));
        // Calling by name through the meta-object gets round the protected access. It runs
        // directly in this thread, so the result is ready on the next line.
        QMetaObject::invokeMethod(&d.panel(), "accept");  // Return or the save button
        // The field itself is rewritten, so the player sees the name that will be used.
        EXPECT_EQ(nameFeld(d), QString::fromUtf8(f.datei)) << f.getippt;
        const auto wahl = d.auswerten(d.panel().result());
        ASSERT_TRUE(wahl.has_value()) << f.getippt;
        EXPECT_EQ(wahl->datei, std::filesystem::path(QDir(ordner.path()).filePath(f.datei).toStdString()));
        EXPECT_EQ(wahl->format, f.format);
    }

    // Accepted past the panel's own check: the outcome still agrees.
    Einstellungen::exportFormat.schreiben(QStringLiteral("wav"));
    Exportdialog d(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
    d.panel().setDirectory(ordner.path());
    d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("jam.flac"));
    static_cast<QDialog&>(d.panel()).accept();
    const auto wahl = d.auswerten(d.panel().result());
    ASSERT_TRUE(wahl.has_value());
    EXPECT_EQ(wahl->datei.filename(), "jam.wav");

    // A folder's name still opens the folder.
    ASSERT_TRUE(QDir(ordner.path()).mkdir(QStringLiteral("Ordner")));
    // Appending an extension here would turn the folder into a new file called Ordner.wav. The
    // panel has to change directory and stay open, so its result is not Accepted.
    Exportdialog e(QStringLiteral("Session exportieren"), QStringLiteral("Mix"));
    e.panel().setDirectory(ordner.path());
    e.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Ordner"));
    QMetaObject::invokeMethod(&e.panel(), "accept");
    EXPECT_NE(e.panel().result(), QDialog::Accepted);
    EXPECT_EQ(QDir(e.panel().directory()).dirName(), QStringLiteral("Ordner"));
}

// The question about replacing a file names the file that will be written.
TEST_F(ExportdialogTest, ErsetzenFragtNachDerGeschriebenenDatei) {
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    // An empty file is enough, since only its existence raises the question. The name typed below
    // is mix2.flac, which does not exist: the question appears only if the name is changed to
    // mix2.wav before the check.
    QFile alt(QDir(ordner.path()).filePath(QStringLiteral("mix2.wav")));
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.close();
    // No type is chosen: with the setting removed, the panel starts with WAV.
    Exportdialog d(QStringLiteral("Alle Spuren exportieren"), QStringLiteral("Mix"));
    d.panel().setDirectory(ordner.path());
    d.panel().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mix2.flac"));
    QString frage;
    QTimer antwort;
    // The accept below does not return while the question is open, so the answer must come from a
    // timer running in the box's event loop. The cast skips ticks that find no message box.
    QObject::connect(&antwort, &QTimer::timeout, [&frage] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            frage = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    antwort.start(10);
    QMetaObject::invokeMethod(&d.panel(), "accept");
    antwort.stop();
    EXPECT_TRUE(frage.contains(QStringLiteral("mix2.wav"))) << frage.toStdString();
    // Stops the test before the next line dereferences an empty outcome.
    ASSERT_EQ(d.panel().result(), QDialog::Accepted);
    EXPECT_EQ(d.auswerten(d.panel().result())->datei.filename(), "mix2.wav");
}

// The file list shows its dates and sizes in German, whatever the system's
// locale: "18.12.26 14:05", never "18 Dec 2026".
TEST_F(ExportdialogTest, DateilisteZeigtDeutscheDaten) {
    QTemporaryDir ordner;
    ASSERT_TRUE(ordner.isValid());
    const QString pfad = QDir(ordner.path()).filePath(QStringLiteral("alt.wav"));
    QFile datei(pfad);
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    // 1536 bytes are 1.5 × 1024, so the size is shown with decimals and its comma can be checked.
    datei.write(QByteArray(1536, 'x'));
    datei.close();  // writes: the time is set after
    // setFileTime needs an open file; read-only, nothing is left to be written that would move the
    // time again.
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    ASSERT_TRUE(datei.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(14, 5)), QFileDevice::FileModificationTime));
    datei.close();

    Exportdialog d(QStringLiteral("Alle Spuren exportieren"), QStringLiteral("Mix"));
    d.panel().setDirectory(ordner.path());
    // The texts are read through the proxy, because that is the model the panel's list shows.
    QAbstractProxyModel* liste = d.panel().proxyModel();
    ASSERT_NE(liste, nullptr);
    auto* dateien = qobject_cast<QFileSystemModel*>(liste->sourceModel());
    ASSERT_NE(dateien, nullptr);
    // The model reads the folder on a thread of its own.
    QElapsedTimer uhr;
    uhr.start();
    QString datum;
    // Polls for up to three seconds. Until the file has been read there is no date text; a colon
    // means that the time of day has arrived. processEvents delivers what the reading thread
    // reports.
    while (uhr.elapsed() < 3000) {
        // Column 3 of QFileSystemModel is the modification date, column 1 the size.
        datum = liste->mapFromSource(dateien->index(pfad, 3)).data().toString();
        if (datum.contains(QLatin1Char(':'))) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(datum, QStringLiteral("18.12.26 14:05"));
    const QString groesse = liste->mapFromSource(dateien->index(pfad, 1)).data().toString();
    EXPECT_EQ(groesse, QLocale(QLocale::German, QLocale::Germany).formattedDataSize(1536));
    // Checks the comma separately from the QLocale result, so the German form does not rest on
    // that comparison alone.
    EXPECT_TRUE(groesse.contains(QLatin1Char(','))) << groesse.toStdString();
}

// The plain panels of the program (set, folder, audio and video file) have
// the same German list; a set's name typed without extension gets ".vindora".
TEST(Dateiwahl, PanelsZeigenDeutscheDaten) {
    // Filled in while the panel is open, because the functions under test return only the chosen
    // path.
    struct Gesehen {
        bool deutsch = false;
        QString endung;
    };
    // Takes a function that opens a panel and blocks until it closes. The timer starts first,
    // looks at the panel from within its event loop and then cancels it.
    const auto pruefen = [](auto&& oeffnen) {
        Gesehen g;
        QTimer antwort;
        QObject::connect(&antwort, &QTimer::timeout, [&g] {
            if (auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                auto* liste = panel->proxyModel();
                // The sign looked for is a proxy on top of the file system model, the same
                // arrangement the date test above reads through.
                g.deutsch = liste && qobject_cast<QFileSystemModel*>(liste->sourceModel());
                g.endung = panel->defaultSuffix();
                // Comes last, after everything has been read, and lets the blocked call return
                // with nothing chosen.
                panel->reject();
            }
        });
        antwort.start(10);
        EXPECT_EQ(oeffnen(), std::nullopt) << "cancelled";
        return g;
    };
    const Gesehen set =
        pruefen([] { return Dateiwahl::setSichern(QStringLiteral("Set sichern"), QStringLiteral("Loops.vindora")); });
    EXPECT_TRUE(set.deutsch);
    EXPECT_EQ(set.endung, QStringLiteral("vindora"));
    EXPECT_TRUE(pruefen([] { return Dateiwahl::ordnerOeffnen(QStringLiteral("Set öffnen")); }).deutsch);
    EXPECT_TRUE(pruefen([] { return Dateiwahl::audiodateiOeffnen(QStringLiteral("Audiodatei laden")); }).deutsch);
    EXPECT_TRUE(pruefen([] { return Dateiwahl::videodateiOeffnen(QStringLiteral("Video laden")); }).deutsch);
}

}  // namespace
