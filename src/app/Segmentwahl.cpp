/*
 * Shows a row of options as painted segments or as a child combo box, both fed from the same
 * option list and selected tag. A click in either look ends in waehlen, which hands the tag to the
 * callback or, without one, stores it directly. The combo box is filled and kept in step even
 * while hidden, so switching looks needs no rebuild. Changes to options, selection or look return
 * early when nothing differs, and otherwise ask for a repaint.
 */
#include "Segmentwahl.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <algorithm>

#include "Studio.h"

namespace {

constexpr int kHoehe = 22;
constexpr double kRadius = 6.0;

QFont segmentSchrift() {
    QFont f;
    f.setPixelSize(11);
    return f;
}

}  // namespace

Segmentwahl::Segmentwahl(QWidget* eltern) : QWidget(eltern), menueFeld_(new QComboBox(this)) {
    setFocusPolicy(Qt::NoFocus);
    menueFeld_->setFocusPolicy(Qt::NoFocus);
    menueFeld_->setObjectName(QStringLiteral("menue"));
    QFont klein = menueFeld_->font();
    klein.setPixelSize(11);
    menueFeld_->setFont(klein);
    menueFeld_->hide();
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so syncing
    // the menu cannot loop back into waehlen.
    connect(menueFeld_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && static_cast<size_t>(i) < optionen_.size()) waehlen(optionen_[static_cast<size_t>(i)].kennung);
    });
}

void Segmentwahl::optionenSetzen(std::vector<Option> optionen) {
    if (optionen == optionen_) return;
    optionen_ = std::move(optionen);
    {
        // Clearing and refilling moves the combo box's current index, the first added item
        // becoming current. Listeners are kept from seeing that, and menueAbgleichen then restores
        // the real selection.
        const QSignalBlocker sperre(menueFeld_);
        menueFeld_->clear();
        for (const Option& o : optionen_) menueFeld_->addItem(o.text);
    }
    menueAbgleichen();
    updateGeometry();
    update();
}

void Segmentwahl::auswahlSetzen(const QString& kennung) {
    if (kennung == auswahl_) return;
    auswahl_ = kennung;
    menueAbgleichen();
    update();
}

void Segmentwahl::menueSetzen(bool menue) {
    if (menue == menue_) return;
    menue_ = menue;
    menueFeld_->setVisible(menue_);
    menueFeld_->setGeometry(rect());
    updateGeometry();
    update();
}

// With a callback set, auswahl_ is not touched here; it changes only if the callback leads to
// auswahlSetzen. The combo box has already jumped to the clicked entry by then, hence the sync at
// the end.
void Segmentwahl::waehlen(const QString& kennung) {
    if (gewaehlt) {
        gewaehlt(kennung);
    } else {
        auswahlSetzen(kennung);
    }
    // The binder may have refused: show what it holds now.
    menueAbgleichen();
}

// Index -1 clears the combo box when no option carries the selected tag. With duplicate tags the
// last one wins here, while painting highlights all of them.
void Segmentwahl::menueAbgleichen() {
    int index = -1;
    for (size_t i = 0; i < optionen_.size(); ++i)
        if (optionen_[i].kennung == auswahl_) index = static_cast<int>(i);
    const QSignalBlocker sperre(menueFeld_);
    menueFeld_->setCurrentIndex(index);
}

// Widths stay fractional so the segments fill the widget exactly: 100 pixels and three options
// give 33.3 each. A bad index yields an empty rectangle.
QRectF Segmentwahl::segmentFeld(int i) const {
    const int n = static_cast<int>(optionen_.size());
    if (n == 0 || i < 0 || i >= n) return {};
    const double b = static_cast<double>(width()) / n;
    return QRectF(b * i, (height() - kHoehe) / 2.0, b, kHoehe);
}

QSize Segmentwahl::sizeHint() const {
    if (menue_) return menueFeld_->sizeHint();
    const QFontMetrics m(segmentSchrift());
    int breite = 0;
    // All segments get the width of the widest label: text widths of 20, 34 and 28 make 50 each,
    // 150 in total.
    for (const Option& o : optionen_) breite = std::max(breite, m.horizontalAdvance(o.text) + 16);
    return {breite * static_cast<int>(optionen_.size()), kHoehe};
}

void Segmentwahl::resizeEvent(QResizeEvent*) { menueFeld_->setGeometry(rect()); }

void Segmentwahl::paintEvent(QPaintEvent*) {
    if (menue_ || optionen_.empty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels, which keeps it crisp under
    // antialiasing.
    const QRectF ganz = QRectF(0.5, (height() - kHoehe) / 2.0 + 0.5, width() - 1.0, kHoehe - 1.0);
    QPainterPath rahmen;
    rahmen.addRoundedRect(ganz, kRadius, kRadius);
    p.fillPath(rahmen, QColor(0, 0, 0, 90));
    const double deckkraft = isEnabled() ? 1.0 : 0.45;
    p.setOpacity(deckkraft);
    p.setFont(segmentSchrift());
    for (int i = 0; i < static_cast<int>(optionen_.size()); ++i) {
        const QRectF feld = segmentFeld(i).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool an = optionen_[static_cast<size_t>(i)].kennung == auswahl_;
        if (an) {
            QPainterPath knopf;
            knopf.addRoundedRect(feld, kRadius - 1.5, kRadius - 1.5);
            p.fillPath(knopf, Studio::grau(0.42));
        }
        p.setPen(an ? Studio::text : Studio::textSchwach);
        p.drawText(feld, Qt::AlignCenter, optionen_[static_cast<size_t>(i)].text);
    }
    p.setOpacity(1.0);
    p.strokePath(rahmen, QPen(QColor(255, 255, 255, 30), 1.0));
}

// The release position alone decides, so sliding to another segment before letting go picks that
// one. Clicks above or below the centred band hit nothing.
void Segmentwahl::mouseReleaseEvent(QMouseEvent* ereignis) {
    if (menue_ || ereignis->button() != Qt::LeftButton) return;
    for (int i = 0; i < static_cast<int>(optionen_.size()); ++i)
        if (segmentFeld(i).contains(ereignis->position())) {
            waehlen(optionen_[static_cast<size_t>(i)].kennung);
            return;
        }
}
