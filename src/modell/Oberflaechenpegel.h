#pragma once
// The interface's own level sink: one of the consumers of the core's level
// fan-out. It takes each picture over to the main thread and keeps the
// latest one there.
//
// Threads: `pegel` may be called on any thread and returns at once; the
// picture is stored by a queued call on the thread the sink was made on
// (the main thread). `letztes` is read and written only there.

#include <QObject>

#include <string_view>

#include "Pegel.h"

class Oberflaechenpegel final : public Pegelsenke {
public:
    Oberflaechenpegel() = default;

    std::string_view name() const override { return "oberflaeche"; }
    // Any thread; allocates (the queued call), so never the render thread.
    void pegel(const Pegelbild& bild) override;

    // The latest picture that reached the main thread; empty before the first.
    const Pegelbild& letztes() const { return letztes_; }

private:
    // Receives the queued calls; pending ones go with it.
    QObject anker_;
    Pegelbild letztes_;
};
