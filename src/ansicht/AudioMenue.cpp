/*
 * Offers the audio choices in two forms, a menu and rows of a form layout, both filled from the
 * same entry lists. A choice runs through one of the waehlen methods, which stores it in the
 * settings and has the model apply it; the settings hold the state, and the widgets are filled
 * from them. Device changes refresh the rows and an open menu, a changed audio setting refreshes
 * the rows, and the menu is refilled whenever it is about to show. menueFuellen() and
 * zeilenFuellen() each set up one form, in either order.
 */
#include "AudioMenue.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QMenu>
#include <QSignalBlocker>

#include <cstdio>

#include "AppModell.h"
#include "Beschriftung.h"
#include "Einstellungen.h"

namespace {

QString tr(const char* text) { return QCoreApplication::translate("AudioMenue", text); }

// titel is what the player reads, wert what is stored and compared to find the current entry.
struct Eintrag {
    QString titel;
    QVariant wert;
};

// The system default comes first, with an empty uid as its value. A device without channels in the
// wanted direction is left out.
std::vector<Eintrag> geraeteEintraege(const std::vector<Audiogeraet>& geraete, bool eingaenge) {
    std::vector<Eintrag> liste{{tr("Systemstandard"), QString()}};
    for (const Audiogeraet& g : geraete)
        if ((eingaenge ? g.eingaenge : g.ausgaenge) > 0)
            liste.push_back({QString::fromStdString(g.name), QString::fromStdString(g.uid)});
    return liste;
}

std::vector<Eintrag> kanalEintraege(const QStringList& wahl) {
    std::vector<Eintrag> liste;
    for (const QString& k : wahl) liste.push_back({k, k});
    return liste;
}

std::vector<Eintrag> pufferEintraege() {
    std::vector<Eintrag> liste;
    for (const int64_t p : AudioMenue::kPuffergroessen)
        liste.push_back({AudioMenue::pufferText(p), QVariant::fromValue<qlonglong>(p)});
    return liste;
}

// A choice as a submenu of check items; `waehlen` gets the chosen value.
void untermenue(QMenu& menue, const QString& titel, const QString& name, const std::vector<Eintrag>& liste,
                const QVariant& aktuell, bool aktiv, std::function<void(const QVariant&)> waehlen) {
    QMenu* u = menue.addMenu(Beschriftung::woertlich(titel));
    u->setObjectName(name);
    u->setEnabled(aktiv);
    // The group is exclusive, so picking one item unchecks the others; as a child of the submenu
    // it goes with it.
    auto* gruppe = new QActionGroup(u);
    for (const Eintrag& e : liste) {
        QAction* a = u->addAction(Beschriftung::woertlich(e.titel));
        a->setCheckable(true);
        a->setChecked(e.wert == aktuell);
        a->setData(e.wert);
        gruppe->addAction(a);
        // wert is copied because the list is gone by the time the player chooses. triggered comes
        // from the player's choice, not from setChecked() above.
        QObject::connect(a, &QAction::triggered, u, [waehlen, wert = e.wert] { waehlen(wert); });
    }
}

// Fills a pop-up with the entries and marks the current value (none when
// it is not among them) without reporting a choice.
void fuellen(QComboBox& feld, const std::vector<Eintrag>& liste, const QVariant& aktuell) {
    const QSignalBlocker still(feld);
    feld.clear();
    int index = -1;
    for (const Eintrag& e : liste) {
        if (e.wert == aktuell) index = feld.count();
        feld.addItem(e.titel, e.wert);
    }
    // Needed for -1 too, since adding to an empty box selects its first entry.
    feld.setCurrentIndex(index);
}

}  // namespace

// The channel count comes from the device with the stored uid, else from the system's default
// input, else it is 2. Four channels give 1, 2, 3, 4, 1+2 and 3+4; three give 1, 2, 3 and 1+2.
QStringList AudioMenue::kanalWahl(const std::vector<Audiogeraet>& geraete, const QString& eingang,
                                  std::optional<uint32_t> standard, const QString& gespeichert) {
    std::optional<int64_t> c;
    const std::string uid = eingang.toStdString();
    for (const Audiogeraet& g : geraete)
        if (g.uid == uid) {
            c = g.eingaenge;
            break;
        }
    if (!c && standard && *standard != 0)
        for (const Audiogeraet& g : geraete)
            if (g.id == *standard) {
                c = g.eingaenge;
                break;
            }
    // An unknown count and counts below 3 become 2.
    const int64_t n = c && *c >= 3 ? *c : 2;
    QStringList wahl;
    for (int64_t k = 1; k <= n; ++k) wahl << QString::number(k);
    for (int64_t a = 1; a + 1 <= n; a += 2) wahl << QStringLiteral("%1+%2").arg(a).arg(a + 1);
    // A stored choice the device does not offer stays in the list, so the current value can still
    // be marked: 3+4 after a change to a stereo input.
    if (!wahl.contains(gespeichert)) wahl << gespeichert;
    return wahl;
}

QString AudioMenue::pufferText(int64_t rahmen) {
    if (rahmen == 0) return tr("Wie das Gerät");
    char ms[32];
    // Reckoned at a fixed 48 frames per millisecond: 256 frames show as 5.3 ms.
    std::snprintf(ms, sizeof ms, "%.1f", static_cast<double>(rahmen) / 48.0);
    return tr("%1 (%2 ms)").arg(rahmen).arg(QString::fromLatin1(ms));
}

AudioMenue::AudioMenue(AppModell& modell, QObject* eltern) : QObject(eltern), modell_(modell) {
    // A closed menu is left alone, as it is refilled before it shows.
    connect(&modell_, &AppModell::audioGeraeteGeaendert, this, [this] {
        if (menue_ && menue_->isVisible()) menueFuellen(*menue_);
        zeilenAuffrischen();
    });
    // Another writer (the other form of these choices) moves the rows too.
    connect(&Einstellungsmelder::instanz(), &Einstellungsmelder::geaendert, this, [this](const QString& schluessel) {
        for (const char* k : {Einstellungen::eingangGeraet.schluessel(), Einstellungen::ausgangGeraet.schluessel(),
                              Einstellungen::echoUnterdruecken.schluessel(), Einstellungen::eingangKanaele.schluessel(),
                              Einstellungen::puffer.schluessel()})
            if (schluessel == QLatin1String(k)) {
                zeilenAuffrischen();
                return;
            }
    });
}

QStringList AudioMenue::kanalWahl() const {
    const QString eingang = Einstellungen::eingangGeraet.lesen();
    const std::vector<Audiogeraet>& geraete = modell_.audioGeraete();
    // The default input is asked for only where a device could match it.
    bool gefunden = false;
    for (const Audiogeraet& g : geraete) gefunden = gefunden || QString::fromStdString(g.uid) == eingang;
    const std::optional<uint32_t> standard = !gefunden && !geraete.empty() ? modell_.standardEingang() : std::nullopt;
    return kanalWahl(geraete, eingang, standard, Einstellungen::eingangKanaele.lesen());
}

void AudioMenue::menueFuellen(QMenu& menue) {
    // Connected once for a menu: the refill on aboutToShow comes through here again and would
    // otherwise add a further connection at every showing.
    if (menue_ != &menue) {
        menue_ = &menue;
        connect(&menue, &QMenu::aboutToShow, this, [this] { menueFuellen(*menue_); });
    }
    menue.clear();
    // clear() leaves the submenus themselves behind.
    qDeleteAll(menue.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    // While echo suppression is on, the two device choices are disabled; channels and buffer stay
    // open.
    const bool echo = Einstellungen::echoUnterdruecken.lesen();
    const auto& geraete = modell_.audioGeraete();
    untermenue(menue, tr("Eingang"), QStringLiteral("audioEingang"), geraeteEintraege(geraete, true),
               Einstellungen::eingangGeraet.lesen(), !echo, [this](const QVariant& w) { eingangWaehlen(w.toString()); });
    untermenue(menue, tr("Ausgang"), QStringLiteral("audioAusgang"), geraeteEintraege(geraete, false),
               Einstellungen::ausgangGeraet.lesen(), !echo, [this](const QVariant& w) { ausgangWaehlen(w.toString()); });
    untermenue(menue, tr("Eingangskanäle"), QStringLiteral("audioKanaele"), kanalEintraege(kanalWahl()),
               Einstellungen::eingangKanaele.lesen(), true, [this](const QVariant& w) { kanaeleWaehlen(w.toString()); });
    QAction* e = menue.addAction(Beschriftung::woertlich(tr("Echo unterdrücken (Lautsprecher)")));
    e->setObjectName(QStringLiteral("audioEcho"));
    e->setCheckable(true);
    e->setChecked(echo);
    connect(e, &QAction::triggered, this, [this](bool an) { echoWaehlen(an); });
    // The stored number is wrapped in the same type as the entries' values, so the comparison
    // finds it.
    untermenue(menue, tr("Puffer"), QStringLiteral("audioPuffer"), pufferEintraege(),
               QVariant::fromValue<qlonglong>(Einstellungen::puffer.lesen()), true,
               [this](const QVariant& w) { pufferWaehlen(w.toLongLong()); });
}

// The members point to the rows made last, which are the ones zeilenAuffrischen() keeps current.
// The object names match those in the menu.
void AudioMenue::zeilenFuellen(QFormLayout& form) {
    QWidget* eltern = form.parentWidget();
    eingang_ = new QComboBox(eltern);
    eingang_->setObjectName(QStringLiteral("audioEingang"));
    ausgang_ = new QComboBox(eltern);
    ausgang_->setObjectName(QStringLiteral("audioAusgang"));
    kanaele_ = new QComboBox(eltern);
    kanaele_->setObjectName(QStringLiteral("audioKanaele"));
    echo_ = new QCheckBox(Beschriftung::woertlich(tr("Echo unterdrücken (Lautsprecher)")), eltern);
    echo_->setObjectName(QStringLiteral("audioEcho"));
    puffer_ = new QComboBox(eltern);
    puffer_->setObjectName(QStringLiteral("audioPuffer"));
    form.addRow(Beschriftung::woertlich(tr("Eingang")), eingang_);
    form.addRow(Beschriftung::woertlich(tr("Ausgang")), ausgang_);
    form.addRow(Beschriftung::woertlich(tr("Eingangskanäle")), kanaele_);
    form.addRow(echo_);
    form.addRow(Beschriftung::woertlich(tr("Puffer")), puffer_);
    // Only the player's own choices count, never a refill of the lists.
    connect(eingang_, &QComboBox::activated, this, [this](int i) { eingangWaehlen(eingang_->itemData(i).toString()); });
    connect(ausgang_, &QComboBox::activated, this, [this](int i) { ausgangWaehlen(ausgang_->itemData(i).toString()); });
    connect(kanaele_, &QComboBox::activated, this, [this](int i) { kanaeleWaehlen(kanaele_->itemData(i).toString()); });
    // clicked is not sent by setChecked(), unlike toggled, so a refresh is not taken for a choice.
    connect(echo_, &QCheckBox::clicked, this, [this](bool an) { echoWaehlen(an); });
    connect(puffer_, &QComboBox::activated, this, [this](int i) { pufferWaehlen(puffer_->itemData(i).toLongLong()); });
    zeilenAuffrischen();
}

void AudioMenue::zeilenAuffrischen() {
    // The signals connected in the constructor can arrive before the rows exist. The five are made
    // together, so testing one is enough.
    if (!eingang_) return;
    const bool echo = Einstellungen::echoUnterdruecken.lesen();
    const auto& geraete = modell_.audioGeraete();
    fuellen(*eingang_, geraeteEintraege(geraete, true), Einstellungen::eingangGeraet.lesen());
    fuellen(*ausgang_, geraeteEintraege(geraete, false), Einstellungen::ausgangGeraet.lesen());
    // The channel list depends on the chosen input, so it is rebuilt along with the device lists.
    fuellen(*kanaele_, kanalEintraege(kanalWahl()), Einstellungen::eingangKanaele.lesen());
    fuellen(*puffer_, pufferEintraege(), QVariant::fromValue<qlonglong>(Einstellungen::puffer.lesen()));
    eingang_->setEnabled(!echo);
    ausgang_->setEnabled(!echo);
    const QSignalBlocker still(echo_);
    echo_->setChecked(echo);
}

// Picking the current entry again ends here, without applying the audio settings anew. Otherwise
// the order matters: audioAnwenden() gets no argument, so the choice has to be in the settings
// first.
void AudioMenue::eingangWaehlen(const QString& uid) {
    if (Einstellungen::eingangGeraet.lesen() == uid) return;
    Einstellungen::eingangGeraet.schreiben(uid);
    modell_.audioAnwenden();
}

void AudioMenue::ausgangWaehlen(const QString& uid) {
    if (Einstellungen::ausgangGeraet.lesen() == uid) return;
    Einstellungen::ausgangGeraet.schreiben(uid);
    modell_.audioAnwenden();
}

// The text is stored as listed, a single channel such as 2 or a pair such as 1+2.
void AudioMenue::kanaeleWaehlen(const QString& kanaele) {
    if (Einstellungen::eingangKanaele.lesen() == kanaele) return;
    Einstellungen::eingangKanaele.schreiben(kanaele);
    modell_.audioAnwenden();
}

void AudioMenue::echoWaehlen(bool an) {
    if (Einstellungen::echoUnterdruecken.lesen() == an) return;
    Einstellungen::echoUnterdruecken.schreiben(an);
    modell_.audioAnwenden();
}

// 0 stands for the device's own size, as in pufferText().
void AudioMenue::pufferWaehlen(int64_t rahmen) {
    if (Einstellungen::puffer.lesen() == rahmen) return;
    Einstellungen::puffer.schreiben(rahmen);
    modell_.audioAnwenden();
}
