/*
 * Builds the menu bar once and wires its entries to the model or to callbacks supplied by the
 * surrounding program. Titles and enabled states that depend on the model are refreshed just
 * before a menu opens and on a few model signals, while the beats submenu is rebuilt from scratch
 * each time it opens. Entries are found again by object name, so those names tie the building code
 * to the refresh code. Undo and redo go first to a text field that has the focus.
 */
#include "Menueleiste.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "AppModell.h"
#include "AudioMenue.h"
#include "Beschriftung.h"

namespace {

// The text field that has the keyboard, when one has it.
QObject* textfeld() {
    QWidget* f = QApplication::focusWidget();
    // With no focus widget the casts receive null and give null, so the result is null as well.
    if (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)) return f;
    return nullptr;
}

}  // namespace

Menueleiste::Menueleiste(AppModell& modell, QMenuBar& leiste, Umfeld umfeld, QObject* eltern)
    : QObject(eltern), modell_(modell), umfeld_(std::move(umfeld)) {
    // A default is filled in here, so widerrufen() can call it without a check. The other
    // callbacks may stay empty and are tested where they are used.
    if (!umfeld_.piepen) umfeld_.piepen = [] { QApplication::beep(); };
    // The entries capture this pointer by value, so the model has to live at least as long as the
    // menu actions.
    AppModell* m = &modell_;
    const auto mitKuerzel = [](QAction* a, const QKeySequence& k) {
        a->setShortcut(k);
        // Like a menu bar outside the windows: every window of the program.
        a->setShortcutContext(Qt::ApplicationShortcut);
        return a;
    };

    datei_ = leiste.addMenu(Beschriftung::woertlich(tr("Datei")));
    datei_->setObjectName(QStringLiteral("menueDatei"));
    mitKuerzel(eintrag(datei_, "setOeffnen", tr("Set öffnen …"), [m] { m->setOeffnen(); }), QKeySequence(Qt::CTRL | Qt::Key_O));
    mitKuerzel(eintrag(datei_, "setSichern", tr("Set sichern …"), [m] { m->setSichern(); }), QKeySequence(Qt::CTRL | Qt::Key_S));
    datei_->addSeparator();
    mitKuerzel(eintrag(datei_, "alleExportieren", tr("Alle Spuren exportieren …"), [m] { m->alleExportieren(); }),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    datei_->addSeparator();
    // These handlers look up the callback at the moment of the click; an empty one makes the entry
    // do nothing.
    mitKuerzel(eintrag(datei_, "einstellungen", tr("Einstellungen …"),
                       [this] {
                           if (umfeld_.einstellungen) umfeld_.einstellungen();
                       }),
               QKeySequence(Qt::CTRL | Qt::Key_Comma));
    datei_->addSeparator();
    mitKuerzel(eintrag(datei_, "beenden", tr("Beenden"),
                       [this] {
                           if (umfeld_.beenden) umfeld_.beenden();
                       }),
               QKeySequence(Qt::CTRL | Qt::Key_Q));

    bearbeiten_ = leiste.addMenu(Beschriftung::woertlich(tr("Bearbeiten")));
    bearbeiten_->setObjectName(QStringLiteral("menueBearbeiten"));
    mitKuerzel(eintrag(bearbeiten_, "widerrufen", modell_.rueckgaengigText(), [this] { widerrufen(); }),
               QKeySequence(Qt::CTRL | Qt::Key_Z));
    mitKuerzel(eintrag(bearbeiten_, "wiederholen", tr("Wiederholen"), [this] { wiederholen(); }),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    audio_ = leiste.addMenu(Beschriftung::woertlich(tr("Audio")));
    audio_->setObjectName(QStringLiteral("menueAudio"));
    (new AudioMenue(modell_, this))->menueFuellen(*audio_);

    spuren_ = leiste.addMenu(Beschriftung::woertlich(tr("Spuren")));
    spuren_->setObjectName(QStringLiteral("menueSpuren"));
    // Titles and object names count from 1, the model from 0: "klick1" calls klick(0). The number
    // is captured by value, so each entry keeps its own.
    for (int n = 1; n <= 4; ++n)
        eintrag(spuren_, QStringLiteral("klick%1").arg(n), tr("Spur %1: Klick (Taste %1)").arg(n),
                [m, n] { m->klick(n - 1, Zusatztasten::keine()); });
    spuren_->addSeparator();
    // The digit key is computed from the track number: n = 3 gives Key_0 + 3, which is Key_3, so
    // Alt+3 deletes the track with model index 2.
    for (int n = 1; n <= 4; ++n)
        mitKuerzel(eintrag(spuren_, QStringLiteral("loeschen%1").arg(n), tr("Spur %1 löschen").arg(n),
                           [m, n] { m->loeschen(n - 1); }),
                   QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + n)));
    spuren_->addSeparator();
    // The key named in the title is plain text; this entry registers no shortcut for it.
    eintrag(spuren_, "tippen", tr("Tempo tippen (Leertaste)"), [m] { m->tippen(); });
    // The current state is read on the click, so the entry toggles correctly even if the metronome
    // was switched elsewhere in the meantime.
    mitKuerzel(eintrag(spuren_, "metronom", tr("Metronom"), [m] { m->metronom(!m->metronomAn()); }),
               QKeySequence(Qt::CTRL | Qt::Key_M));
    mitKuerzel(eintrag(spuren_, "taktPruefen", tr("Takt prüfen"), [m] { m->taktPruefen(); }),
               QKeySequence(Qt::CTRL | Qt::Key_T));
    eintrag(spuren_, "sync", tr("Sync: alle Teller in den Takt (Taste S)"), [m] { m->allesInDenTakt(); });
    QMenu* bremsen = spuren_->addMenu(Beschriftung::woertlich(tr("Bremsen / wieder anwerfen")));
    bremsen->setObjectName(QStringLiteral("menueBremsen"));
    QMenu* backspin = spuren_->addMenu(Beschriftung::woertlich(tr("Backspin")));
    backspin->setObjectName(QStringLiteral("menueBackspin"));
    for (int n = 1; n <= 4; ++n) {
        eintrag(bremsen, QStringLiteral("bremsen%1").arg(n), tr("Spur %1").arg(n), [m, n] { m->bremsen(n - 1); });
        eintrag(backspin, QStringLiteral("backspin%1").arg(n), tr("Spur %1").arg(n), [m, n] { m->backspin(n - 1); });
    }
    // Stays empty here; its entries are created when it opens.
    runden_ = spuren_->addMenu(Beschriftung::woertlich(tr("Schläge je Runde")));
    runden_->setObjectName(QStringLiteral("menueRunden"));
    spuren_->addSeparator();
    mitKuerzel(eintrag(spuren_, "alleSpielen", tr("Alle spielen / anhalten"), [m] { m->alleSpielen(); }),
               QKeySequence(Qt::CTRL | Qt::Key_Return));
    mitKuerzel(eintrag(spuren_, "sessionTaste", tr("Session aufnehmen / beenden"), [m] { m->sessionTaste(); }),
               QKeySequence(Qt::CTRL | Qt::Key_R));
    eintrag(spuren_, "sessionAnhoeren", tr("Session anhören / stoppen"), [m] { m->sessionAnhoeren(); });
    mitKuerzel(eintrag(spuren_, "sessionExportieren", tr("Session exportieren …"), [m] { m->sessionExportieren(); }),
               QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));

    hilfe_ = leiste.addMenu(Beschriftung::woertlich(tr("Hilfe")));
    hilfe_->setObjectName(QStringLiteral("menueHilfe"));
    // Created without a title, which auffrischen() supplies.
    eintrag(hilfe_, "aktualisierung", QString(), [this] {
        if (umfeld_.aktualisieren) umfeld_.aktualisieren();
    });

    // The audio menu is left out because auffrischen() changes nothing in it.
    for (QMenu* menue : {datei_, bearbeiten_, spuren_, hilfe_})
        connect(menue, &QMenu::aboutToShow, this, &Menueleiste::auffrischen);
    connect(runden_, &QMenu::aboutToShow, this, &Menueleiste::rundenAufbauen);
    // The undo title and the session item also follow the model between openings.
    connect(&modell_, &AppModell::letzterSchrittGeaendert, this, &Menueleiste::auffrischen);
    connect(&modell_, &AppModell::sessionVorhandenGeaendert, this, &Menueleiste::auffrischen);
    connect(&modell_, &AppModell::sessionLaeuftGeaendert, this, &Menueleiste::auffrischen);
    // Needed once at the end so that titles and enabled states are right before any menu has been
    // opened. It uses runden_, so that submenu must exist by now.
    auffrischen();
}

// The menu owns the action. The name becomes the key for aktion(), so renaming an entry means
// changing its lookups too.
QAction* Menueleiste::eintrag(QMenu* menue, const QString& name, const QString& titel, std::function<void()> tun) {
    QAction* a = menue->addAction(Beschriftung::woertlich(titel));
    a->setObjectName(name);
    // With this object as the context, the connection ends when it is destroyed. The checked flag
    // of the signal is dropped.
    connect(a, &QAction::triggered, this, [tun = std::move(tun)] { tun(); });
    return a;
}

// The search goes down into submenus and returns the first match in menu order, so names must be
// unique across the menus. Entries of the beats submenu are found only after it has been opened.
// An unknown name gives null, which callers have to test.
QAction* Menueleiste::aktion(const QString& name) const {
    for (QMenu* menue : {datei_, bearbeiten_, audio_, spuren_, hilfe_})
        if (QAction* a = menue->findChild<QAction*>(name)) return a;
    return nullptr;
}

void Menueleiste::auffrischen() {
    if (QAction* a = aktion(QStringLiteral("widerrufen")))
        a->setText(Beschriftung::woertlich(modell_.rueckgaengigText()));
    // A session can be played back only when one exists and none is running.
    if (QAction* a = aktion(QStringLiteral("sessionAnhoeren")))
        a->setEnabled(modell_.sessionVorhanden() && !modell_.sessionLaeuft());
    if (QAction* a = aktion(QStringLiteral("aktualisierung")))
        a->setText(Beschriftung::woertlich(umfeld_.aktualisierungsText ? umfeld_.aktualisierungsText() : QString()));
    // With no choices the submenu is greyed out, so it does not open empty.
    runden_->setEnabled(!modell_.schlaegeJeRundeAuswahl().empty());
}

void Menueleiste::rundenAufbauen() {
    // Deletes the actions the menu owns, so repeated openings leave no duplicate entries or names
    // behind.
    runden_->clear();
    // The click handler copies the beat count because w is valid only inside the loop. Choices the
    // model reports as not possible are still listed, but disabled.
    for (const RundenWahl& w : modell_.schlaegeJeRundeAuswahl()) {
        const QString titel = tr("%1 Schläge (%2 BPM)").arg(w.n).arg(QString::fromStdString(formatiert(w.bpm)));
        QAction* a = runden_->addAction(Beschriftung::woertlich(titel));
        a->setObjectName(QStringLiteral("runde%1").arg(w.n));
        a->setCheckable(true);
        a->setChecked(w.aktiv);
        a->setEnabled(w.moeglich);
        // The mark the click toggles is not kept: the next opening shows the model's answer.
        connect(a, &QAction::triggered, this, [this, n = w.n] { modell_.schlaegeJeRundeSetzen(n); });
    }
}

void Menueleiste::widerrufen() {
    // The shortcut works across the whole application, so it also arrives while someone is typing.
    // A focused text field then takes the undo, and the model stays untouched even if the field
    // has nothing to undo.
    if (QObject* feld = textfeld()) {
        // Called by name because the three field classes each have this slot but share no base
        // class that declares it.
        QMetaObject::invokeMethod(feld, "undo");
        return;
    }
    // The entry stays enabled even with nothing to undo; the beep is the answer in that case.
    if (!modell_.letzterSchritt()) {
        umfeld_.piepen();
        return;
    }
    modell_.widerrufen();
}

// Without a focused text field this does nothing and, unlike undo, does not beep.
void Menueleiste::wiederholen() {
    // The model has no redo; only a text field takes it.
    if (QObject* feld = textfeld()) QMetaObject::invokeMethod(feld, "redo");
}
