#pragma once
// For the turntable tests: reading and comparing pixels of a drawn frame.

#include <QColor>
#include <QImage>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pixel {

// The pixel that holds point `p`.
inline QColor bei(const QImage& bild, QPointF p) {
    return bild.pixelColor(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

// The largest difference of a colour channel.
inline int abstand(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

inline int hell(const QColor& f) { return (f.red() + f.green() + f.blue()) / 3; }

// `oben` with opacity `alpha` over `unten`, 8 bits per channel.
inline QColor ueber(const QColor& oben, double alpha, const QColor& unten) {
    auto k = [&](int o, int u) { return static_cast<int>(std::lround(alpha * o + (1 - alpha) * u)); };
    return QColor(k(oben.red(), unten.red()), k(oben.green(), unten.green()), k(oben.blue(), unten.blue()));
}

}  // namespace pixel
