#pragma once
// Paints a frame in one piece on a thread of Qt's global pool while the
// caller waits.
//
// Qt's raster engine splits every larger fill across the global thread pool
// when it paints on a thread outside that pool; on a busy machine the
// hand-overs cost far more than the drawing (a stroked circle: 0.14 ms in
// one piece, above 1 ms split). Painted on a pool thread, the fills stay on
// that thread. The caller blocks until `malen` has run, so everything it
// handed over stays put and nothing runs alongside it: `malen` may read the
// caller's main-thread objects as if it ran on the caller's thread.

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <limits>

namespace Malfaden {

template <class Malen>
void inEinemStueck(Malen&& malen) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        malen();
        return;
    }
    QSemaphore fertig;
    // First in the queue, should every thread of the pool be busy.
    pool->start(
        [&] {
            malen();
            fertig.release();
        },
        std::numeric_limits<int>::max());
    fertig.acquire();
}

}  // namespace Malfaden
