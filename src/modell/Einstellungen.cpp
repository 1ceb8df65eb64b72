#include "Einstellungen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSettings>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace {

std::atomic<int64_t> geoeffnet{0};
std::atomic<int64_t> einstellungenSicherungen{0};
// A value is in the store but not yet in the file.
std::atomic<bool> einstellungenUngesichert{false};
// The batch's timer runs or is about to be started.
std::atomic<bool> einstellungenGeplant{false};

// A slider drag writes dozens of values a second, and writing the file
// (a new file renamed over the old one, flushed to the disk) takes about
// 10 ms: the file follows the store at most every quarter second.
constexpr int kEinstellungenSicherungsAbstandMs = 250;

// QSettings writes its file on the next turn of the event loop after every
// change; this one leaves that to the batch.
class EinstellungenAblage : public QSettings {
public:
    EinstellungenAblage() : QSettings(QStringLiteral("Vindora"), QStringLiteral("Vindora")) {
        geoeffnet.fetch_add(1, std::memory_order_relaxed);
    }
    // The process ends: what the batch has not written yet goes now.
    ~EinstellungenAblage() override {
        if (einstellungenUngesichert.exchange(false)) sync();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest) return true;
        return QSettings::event(e);
    }
};

// One store object per thread, made at the thread's first read or write.
// Opening one means a path lookup and the shared file cache's lock: far too
// much for the tick and every scratch movement. The objects of a process
// share the file's contents and its unwritten changes, so what one thread
// writes the next read on any other thread sees, and writing the file
// through any of them writes every thread's changes.
QSettings& oeffnen() {
    thread_local EinstellungenAblage ablage;
    return ablage;
}

void einstellungenSichern() {
    if (!einstellungenUngesichert.exchange(false)) return;
    oeffnen().sync();
    einstellungenSicherungen.fetch_add(1, std::memory_order_relaxed);
}

// The batch's timer lives on the main thread; it is made with the first
// write while an application object exists, which also writes on quit.
QTimer* einstellungenUhr(QCoreApplication* app) {
    static QTimer* uhr = [app] {
        auto* t = new QTimer;
        t->setSingleShot(true);
        t->setInterval(kEinstellungenSicherungsAbstandMs);
        QObject::connect(t, &QTimer::timeout, t, [] {
            einstellungenGeplant.store(false);
            einstellungenSichern();
        });
        QObject::connect(app, &QCoreApplication::aboutToQuit, t, [] { einstellungenSichern(); },
                         Qt::DirectConnection);
        t->moveToThread(app->thread());
        return t;
    }();
    return uhr;
}

void einstellungenPlanen() {
    einstellungenUngesichert.store(true);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an event loop to run the batch (before the application object
    // exists or after it is gone) the file is written at once.
    if (!app) {
        einstellungenSichern();
        return;
    }
    if (einstellungenGeplant.exchange(true)) return;
    QTimer* uhr = einstellungenUhr(app);
    if (QThread::currentThread() == uhr->thread())
        uhr->start();
    else
        QMetaObject::invokeMethod(uhr, [uhr] { uhr->start(); }, Qt::QueuedConnection);
}

// A number as stored: typed when written in this process, text when read
// back from the file. Other kinds (lists, byte arrays) are not numbers.
std::optional<double> alsZahl(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return v.toDouble();
        case QMetaType::QString: {
            bool ok = false;
            const double d = v.toString().trimmed().toDouble(&ok);
            if (ok) return d;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<int64_t> alsGanzzahl(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return v.toLongLong();
        case QMetaType::UInt:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        case QMetaType::QString: {
            bool ok = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&ok);
            if (ok) return n;
            break;
        }
        default:
            break;
    }
    // "4.0" or a double: accepted when it is a whole number that fits.
    const auto d = alsZahl(v);
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
    if (*d < -9.0e15 || *d > 9.0e15) return std::nullopt;
    return static_cast<int64_t>(*d);
}

}  // namespace

Einstellungsmelder& Einstellungsmelder::instanz() {
    // Never destroyed: it outlives every view. It lives on the main thread
    // whichever thread touches it first.
    static Einstellungsmelder* melder = [] {
        auto* m = new Einstellungsmelder;
        if (const QCoreApplication* app = QCoreApplication::instance()) m->moveToThread(app->thread());
        return m;
    }();
    return *melder;
}

bool Einstellung::gespeichert() const { return oeffnen().contains(QString::fromUtf8(schluessel_)); }

QVariant Einstellung::roh() const { return oeffnen().value(QString::fromUtf8(schluessel_)); }

void Einstellung::rohSchreiben(const QVariant& wert) const {
    const QString schluessel = QString::fromUtf8(schluessel_);
    oeffnen().setValue(schluessel, wert);
    einstellungenPlanen();
    emit Einstellungsmelder::instanz().geaendert(schluessel);
}

bool Schaltereinstellung::lesen() const {
    const QVariant v = roh();
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::QString: {
            const QString t = v.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("1")) return true;
            if (t == QLatin1String("false") || t == QLatin1String("0")) return false;
            return standard_;
        }
        default: {
            const auto n = alsGanzzahl(v);
            if (n && (*n == 0 || *n == 1)) return *n == 1;
            return standard_;
        }
    }
}

void Schaltereinstellung::schreiben(bool wert) const { rohSchreiben(QVariant(wert)); }

double Zahleinstellung::lesen() const {
    const auto d = alsZahl(roh());
    if (!d || !std::isfinite(*d)) return standard_;
    return std::clamp(*d, unten_, oben_);
}

void Zahleinstellung::schreiben(double wert) const { rohSchreiben(QVariant(wert)); }

double Latenzeinstellung::lesen() const {
    const auto d = alsZahl(roh());
    if (!d || !std::isfinite(*d)) return standard_;
    if (*d < 0) return -1.0;
    return std::min(*d, oben_);
}

void Latenzeinstellung::schreiben(double wert) const { rohSchreiben(QVariant(wert)); }

int64_t Ganzzahleinstellung::lesen() const {
    const auto n = alsGanzzahl(roh());
    if (!n || std::find(wahl_.begin(), wahl_.end(), *n) == wahl_.end()) return standard_;
    return *n;
}

void Ganzzahleinstellung::schreiben(int64_t wert) const { rohSchreiben(QVariant(static_cast<qlonglong>(wert))); }

QString Texteinstellung::lesen() const {
    const QVariant v = roh();
    if (v.typeId() != QMetaType::QString) return standard();
    const QString t = v.toString();
    if (!wahl_.empty()) {
        const QByteArray utf8 = t.toUtf8();
        const std::string_view s(utf8.constData(), static_cast<size_t>(utf8.size()));
        return std::find(wahl_.begin(), wahl_.end(), s) != wahl_.end() ? t : standard();
    }
    if (pruefung_ && !pruefung_(t)) return standard();
    return t;
}

void Texteinstellung::schreiben(const QString& wert) const { rohSchreiben(QVariant(wert)); }

std::filesystem::path Einstellungen::ablageDatei() { return oeffnen().fileName().toStdString(); }

int64_t Einstellungen::geoeffneteAblagen() { return geoeffnet.load(std::memory_order_relaxed); }

void Einstellungen::sichern() { einstellungenSichern(); }

int64_t Einstellungen::sicherungen() { return einstellungenSicherungen.load(std::memory_order_relaxed); }

bool Einstellungen::kanaeleGueltig(const QString& text) {
    const QStringList teile = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (teile.isEmpty()) return false;
    for (const QString& roh : teile) {
        const QString teil = roh.trimmed();
        // Four digits cover every real interface and keep the host's parse in range.
        if (teil.isEmpty() || teil.size() > 4) return false;
        for (QChar c : teil)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (teil.toInt() < 1) return false;
    }
    return true;
}
