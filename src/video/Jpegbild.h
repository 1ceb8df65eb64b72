#pragma once
// One frame of a set folder's "video" folder: a JPEG file decoded to the
// turntable's size. The file comes from outside: a picture the decoder
// reports as damaged (its data end early, a marker inside the picture data,
// a size the data do not fill) is refused rather than shown grey. Any thread.

#include <QByteArray>
#include <QImage>

// The picture in Format_RGB32, scaled down like a video's pictures
// (Videodatei::ausgabegroesse) when it is wider than 384 or taller than
// 1024 pixels; a null image when the bytes are no readable JPEG, are
// damaged, name a side above `hoechsteSeite`, or would make the decoder
// hold more than 64 MB or read more than 500 scans.
QImage jpegbildLesen(const QByteArray& bytes, int hoechsteSeite);
