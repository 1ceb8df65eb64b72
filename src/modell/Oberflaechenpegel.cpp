/*
 * Copies each picture into a call queued for the anchor, on whose thread it replaces the stored
 * one.
 */
#include "Oberflaechenpegel.h"

#include <QMetaObject>

void Oberflaechenpegel::pegel(const Pegelbild& bild) {
    QMetaObject::invokeMethod(&anker_, [this, bild] { letztes_ = bild; }, Qt::QueuedConnection);
}
