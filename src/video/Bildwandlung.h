#pragma once
// Between the turntable's pictures (QImage) and the effects' plain picture
// (BGRABild: B, G, R, A bytes, premultiplied, row 0 at the top). On
// little-endian machines QImage's 32-bit formats hold the same bytes, so a
// conversion is one copy, and the way back none. Any thread.

#include <QImage>

#include "BGRABild.h"

// The picture's bytes as a BGRABild (other formats are converted first);
// an empty one for a null picture.
BGRABild zuBGRA(const QImage& bild);
// The picture as a QImage (Format_ARGB32_Premultiplied) that owns `bild`'s
// bytes without copying them; a null image for an empty picture.
QImage zuQImage(BGRABild&& bild);
