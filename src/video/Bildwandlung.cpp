/*
 * Copies a QImage into a tightly packed BGRABild, and wraps a BGRABild as a QImage that takes over
 * its memory.
 */
#include "Bildwandlung.h"

#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's 32-bit formats are B, G, R, A in memory only on little-endian machines");

BGRABild zuBGRA(const QImage& bild) {
    if (bild.isNull()) return {};
    const QImage::Format f = bild.format();
    const QImage q = (f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32)
                         ? bild
                         : bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BGRABild aus(q.width(), q.height());
    const size_t zeile = static_cast<size_t>(q.width()) * 4u;
    // QImage may pad its rows; only without padding can the whole picture go in one copy.
    if (static_cast<size_t>(q.bytesPerLine()) == zeile) {
        std::memcpy(aus.daten.data(), q.constBits(), zeile * static_cast<size_t>(q.height()));
    } else {
        for (int y = 0; y < q.height(); ++y) std::memcpy(aus.pixel(0, y), q.constScanLine(y), zeile);
    }
    return aus;
}

QImage zuQImage(BGRABild&& bild) {
    // A buffer shorter than its stated size is refused, since the QImage would read past its end.
    if (bild.breite <= 0 || bild.hoehe <= 0 || bild.daten.size() < static_cast<size_t>(bild.breite) * bild.hoehe * 4u)
        return {};
    // Moved to the heap so that the bytes outlive this call; the cleanup function deletes them
    // when the last QImage sharing them goes.
    auto* besitz = new BGRABild(std::move(bild));
    return QImage(
        besitz->daten.data(), besitz->breite, besitz->hoehe, besitz->breite * 4, QImage::Format_ARGB32_Premultiplied,
        [](void* p) { delete static_cast<BGRABild*>(p); }, besitz);
}
