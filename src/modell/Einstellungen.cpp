#include "Einstellungen.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace {

std::atomic<int64_t> geoeffnet{0};

// One store object per thread, made at the thread's first read or write.
// Opening one means a path lookup and the shared file cache's lock: far too
// much for the tick and every scratch movement. The objects of a process
// share the file's contents, so what one thread writes the next read on any
// other thread sees.
QSettings& oeffnen() {
    struct Ablage {
        QSettings einstellungen{QStringLiteral("Vindora"), QStringLiteral("Vindora")};
        Ablage() { geoeffnet.fetch_add(1, std::memory_order_relaxed); }
    };
    thread_local Ablage ablage;
    return ablage.einstellungen;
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
    QSettings& s = oeffnen();
    s.setValue(schluessel, wert);
    s.sync();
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
