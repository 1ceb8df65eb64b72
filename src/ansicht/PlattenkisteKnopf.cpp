/*
 * Ties a round button, a drop target for files and a popover to one turntable's crate, with the
 * model deciding whether the crate is open. A click only asks the model; its signal runs
 * abgleichen, which closes the popover at once or creates it on the next turn of the event loop. A
 * closing popover sends its Hide event through eventFilter, which drops the pointers, informs the
 * model if the user caused it, and schedules the deletion. Assigning a file leads from zuweisen
 * over a timer to dateiWaehlen.
 */
#include "PlattenkisteKnopf.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "AppModell.h"
#include "Audiodatei.h"
#include "Dateiwahl.h"
#include "PlattenBild.h"
#include "PlattenkisteAnsicht.h"
#include "Plattenkiste.h"
#include "Studio.h"

namespace {

// One local file among the URLs is enough. Extensions are not looked at here, so a dragged text
// file is welcomed on entry and refused only at the drop.
bool hatDateien(const QMimeData* daten) {
    if (!daten || !daten->hasUrls()) return false;
    const QList<QUrl> urls = daten->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

bool audioEndung(const std::filesystem::path& p) {
    std::string e = p.extension().string();
    // The extension includes its dot, so fewer than two characters means none at all or a bare
    // trailing dot. "Loop.WAV" goes on as ".WAV" and is compared as "wav".
    if (e.size() < 2) return false;
    e.erase(0, 1);
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes; hence the detour through unsigned char.
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(Audiodatei::endungen.begin(), Audiodatei::endungen.end(), e) != Audiodatei::endungen.end();
}

}  // namespace

PlattenkisteKnopf::PlattenkisteKnopf(AppModell& modell, int64_t teller, double groesse, QWidget* eltern)
    : QAbstractButton(eltern), modell_(modell), teller_(teller), groesse_(groesse) {
    const QString n = QString::number(teller + 1);
    setObjectName(QStringLiteral("kiste") + n);
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setFixedSize(sizeHint());
    setToolTip(tr("Plattenkiste: acht WAVs je Teller, ein Klick legt auf"));
    setAccessibleName(tr("Plattenkiste Teller %1").arg(teller + 1));
    dateiwahl_ = [] { return ::Dateiwahl::audiodateiOeffnen(tr("WAV zuweisen")); };

    // Sets the open crate and does not toggle it; closing comes from the popover or the model.
    connect(this, &QAbstractButton::clicked, this, [this] { modell_.kisteOffenSetzen(teller_); });
    connect(&modell_, &AppModell::kisteOffenGeaendert, this, &PlattenkisteKnopf::abgleichen);
    connect(&modell_, &AppModell::kisteGeladenGeaendert, this, qOverload<>(&QWidget::update));
}

PlattenkisteKnopf::~PlattenkisteKnopf() {
    // A popover going with the button clears nothing in the model.
    if (popover_) {
        // The filter goes first because destroying a visible window hides it, and that Hide event
        // would clear the open state in the model. Deleting here also happens while the members
        // still exist, before the base class would remove its children.
        popover_->removeEventFilter(this);
        delete popover_;
    }
}

QSize PlattenkisteKnopf::sizeHint() const {
    const int s = static_cast<int>(std::lround(groesse_));
    return {s, s};
}

QColor PlattenkisteKnopf::plattenFarbe() const {
    const std::optional<int64_t> f = modell_.kisteGeladen()[static_cast<size_t>(teller_)];
    return f ? Plattenkiste::farbe(*f) : Studio::grau(0.55);
}

void PlattenkisteKnopf::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, width(), height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 89));
    p.drawEllipse(r);

    const QColor farbe = plattenFarbe();
    const QRectF innen = r.adjusted(3, 3, -3, -3);
    const qreal dpr = devicePixelRatioF();
    // Rounded up so the image never has fewer pixels than the area needs: a 22-point disc at ratio
    // 1.25 is 27.5 pixels and gets 28.
    const QSize pixel(static_cast<int>(std::ceil(innen.width() * dpr)), static_cast<int>(std::ceil(innen.height() * dpr)));
    // The pixel size is part of the cache check, so moving to a screen with another pixel ratio
    // also redraws the record.
    if (farbe != platteFarbe_ || platte_.size() != pixel) {
        platteFarbe_ = farbe;
        platte_ = QImage(pixel, QImage::Format_ARGB32_Premultiplied);
        // From here the painter works in logical units, which is why the record is drawn at
        // innen.size() and not at the pixel size.
        platte_.setDevicePixelRatio(dpr);
        platte_.fill(Qt::transparent);
        QPainter q(&platte_);
        PlattenBild{farbe, 0}.zeichne(q, innen.size());
    }
    p.drawImage(innen.topLeft(), platte_);

    if (zieltreffer_) {
        p.setPen(QPen(Studio::akzent, 2.0));
        p.setBrush(Qt::NoBrush);
        // An inset of half the pen width keeps the whole stroke inside the widget; the thinner
        // ring below does the same with 0.5.
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 46), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// --- Drops

void PlattenkisteKnopf::zieltrefferSetzen(bool an) {
    if (an == zieltreffer_) return;
    zieltreffer_ = an;
    update();
}

void PlattenkisteKnopf::dragEnterEvent(QDragEnterEvent* ereignis) {
    // Returning without accepting refuses the drag, and Qt then sends no moves or drop for it.
    if (!hatDateien(ereignis->mimeData())) return;
    ereignis->acceptProposedAction();
    zieltrefferSetzen(true);
}

void PlattenkisteKnopf::dragMoveEvent(QDragMoveEvent* ereignis) {
    if (hatDateien(ereignis->mimeData())) ereignis->acceptProposedAction();
}

void PlattenkisteKnopf::dragLeaveEvent(QDragLeaveEvent*) { zieltrefferSetzen(false); }

void PlattenkisteKnopf::dropEvent(QDropEvent* ereignis) {
    // A drop arrives in place of a leave event, so the highlight has to be cleared here too.
    zieltrefferSetzen(false);
    const QMimeData* daten = ereignis->mimeData();
    if (daten && daten->hasUrls() && dateienAblegen(daten->urls())) {
        ereignis->acceptProposedAction();
    } else {
        ereignis->ignore();
    }
}

bool PlattenkisteKnopf::dateienAblegen(const QList<QUrl>& urls) {
    bool eine = false;
    for (const QUrl& url : urls) {
        // Files only: other schemes are never fetched.
        if (!url.isLocalFile()) continue;
        // encodeName yields the bytes Qt itself uses for file names, so umlauts in a path still
        // name the same file.
        const std::filesystem::path pfad(QFile::encodeName(url.toLocalFile()).toStdString());
        if (!audioEndung(pfad)) continue;
        // A refused file does not stop the rest: if the second of three fails, the others are
        // still tried and the result is true.
        if (modell_.platteEinsortieren(teller_, pfad)) eine = true;
    }
    return eine;
}

// --- The popover

void PlattenkisteKnopf::abgleichen() {
    const bool soll = modell_.kisteOffen() == std::optional<int64_t>(teller_);
    if (!soll && popover_) schliessen();
    // oeffnetGleich_ keeps a second signal in the same turn from queueing another opening.
    if (!soll || popover_ || oeffnetGleich_) return;
    // Opened on the next turn of the event loop: when another crate's popover
    // closed just now, the window system first settles that close, which
    // would otherwise take the new popover with it.
    oeffnetGleich_ = true;
    QTimer::singleShot(0, this, [this] {
        oeffnetGleich_ = false;
        // The model is asked again because the crate may have been closed since the timer was set.
        // With this as context, the timer lapses if the button is destroyed.
        if (modell_.kisteOffen() == std::optional<int64_t>(teller_) && !popover_) oeffnen();
    });
}

void PlattenkisteKnopf::oeffnen() {
    auto* fenster = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    fenster->setObjectName(QStringLiteral("kistenPopover"));
    auto* stapel = new QVBoxLayout(fenster);
    stapel->setContentsMargins(0, 0, 0, 0);
    auto* ansicht = new PlattenkisteAnsicht(modell_, teller_, [this](int64_t f) { zuweisen(f); }, 76.0, fenster,
                                            plattenUmfeld_);
    // Motion settings are handed over only at creation, so a change made while the popover is open
    // takes effect at the next opening.
    ansicht->wenigBewegungSetzen(wenigBewegung_);
    stapel->addWidget(ansicht);
    popover_ = fenster;
    ansicht_ = ansicht;
    fenster->installEventFilter(this);
    // The height must be settled before centring. For a 28-point button and a 300-point popover,
    // the top edge lies at 14 - 150 = -136, above the button.
    fenster->adjustSize();
    // On the button's trailing side, centred on it.
    const QPoint ecke = mapToGlobal(QPoint(width() + 6, height() / 2 - fenster->height() / 2));
    fenster->move(ecke);
    fenster->show();
}

void PlattenkisteKnopf::schliessen() {
    QWidget* fenster = popover_;
    if (!fenster) return;
    // Closing from here follows the model; it must not write to it again.
    schliesstSelbst_ = true;
    // close() delivers Hide to eventFilter before it returns, which clears popover_; the local
    // pointer and the flag carry the state across that call.
    fenster->close();
    schliesstSelbst_ = false;
    popover_ = nullptr;
    ansicht_ = nullptr;
}

bool PlattenkisteKnopf::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == popover_ && ereignis->type() == QEvent::Hide) {
        auto* fenster = static_cast<QWidget*>(objekt);
        // Cleared before the model is told, because its signal runs abgleichen again from inside
        // this handler, and that call must find no popover left to close.
        popover_ = nullptr;
        ansicht_ = nullptr;
        // A close by the user (click outside, Escape) ends the crate's open state.
        if (!schliesstSelbst_ && modell_.kisteOffen() == std::optional<int64_t>(teller_))
            modell_.kisteOffenSetzen(std::nullopt);
        // The slot that caused this may still be running: delete later.
        fenster->removeEventFilter(this);
        fenster->deleteLater();
    }
    return QAbstractButton::eventFilter(objekt, ereignis);
}

// --- The file panel

void PlattenkisteKnopf::zuweisen(int64_t fach) {
    // Kept in a member because the slot and its popover are gone by the time the timer fires.
    zielFach_ = fach;
    modell_.kisteOffenSetzen(std::nullopt);
    QTimer::singleShot(250, this, [this] {
        waehlt_ = true;
        dateiWaehlen();
    });
}

void PlattenkisteKnopf::dateiWaehlen() {
    const std::optional<std::filesystem::path> datei = dateiwahl_ ? dateiwahl_() : std::nullopt;
    waehlt_ = false;
    // The target is taken out and cleared before anything is stored, so a cancelled choice leaves
    // none behind. After a cancel or a refusal by the model the crate stays closed.
    const std::optional<int64_t> fach = zielFach_;
    zielFach_.reset();
    if (datei && fach && modell_.platteZuweisen(teller_, *fach, *datei)) modell_.kisteOffenSetzen(teller_);
}
