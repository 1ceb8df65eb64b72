/*
 * The camera thread opens the source, reads pictures one at a time, scales them and stores them
 * under `sperre_`, where the main thread fetches them. Orders go the other way: a start or stop
 * sets the wanted state under `steuerung_`, raises `befehl_` and wakes the thread, which compares
 * counts to notice a new order. The two locks are not held together, and the source is called with
 * neither of them held.
 */
#include "Kameraaufnahme.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "V4L2Kamera.h"

namespace {

double monotonSekunden() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Kameraaufnahme::Kameraaufnahme() : Kameraaufnahme(std::make_unique<V4L2Kamera>(), monotonSekunden) {}

// An empty `uhr` is replaced by the monotonic clock, so bildAngekommen can call `uhr_` without a
// check.
Kameraaufnahme::Kameraaufnahme(std::unique_ptr<Kameraquelle> quelle, std::function<double()> uhr)
    : quelle_(std::move(quelle)), uhr_(uhr ? std::move(uhr) : std::function<double()>(monotonSekunden)) {}

Kameraaufnahme::~Kameraaufnahme() {
    {
        std::lock_guard<std::mutex> l(steuerung_);
        ende_ = true;
        ++befehl_;
    }
    neu_.notify_all();
    // The thread may be blocked in `lesen`, where the notification does not reach it; the
    // interrupt ends that read so that the join can return.
    if (faden_.joinable()) {
        quelle_->unterbrechen();
        faden_.join();
    }
}

void Kameraaufnahme::starten() {
    if (!eingerichtet_) {
        // If this throws, `eingerichtet_` stays false and no thread has been started by this call,
        // so the next start tries the setup again.
        geraetName_ = quelle_->einrichten();
        eingerichtet_ = true;
    }
    {
        std::lock_guard<std::mutex> l(sperre_);
        // Set before the thread gets its order, or the first picture of the run could be refused.
        annehmen_ = true;
    }
    {
        std::lock_guard<std::mutex> l(steuerung_);
        sollLaufen_ = true;
        ++befehl_;
    }
    neu_.notify_all();
    // One thread serves all runs: later starts find it joinable and only wake it.
    if (!faden_.joinable()) faden_ = std::thread([this] { laufen(); });
}

void Kameraaufnahme::stoppen() {
    {
        std::lock_guard<std::mutex> l(steuerung_);
        sollLaufen_ = false;
        ++befehl_;
    }
    neu_.notify_all();
    if (faden_.joinable()) quelle_->unterbrechen();
    // Cleared here rather than when the thread gets round to it, so that
    // nothing of this run shows after the call.
    std::lock_guard<std::mutex> l(sperre_);
    // A picture the thread is still scaling arrives after this and is dropped by the check in
    // bildAngekommen.
    annehmen_ = false;
    letztes_ = QImage();
    sammeln_ = false;
    gesammelt_.clear();
}

QImage Kameraaufnahme::letztes() const {
    std::lock_guard<std::mutex> l(sperre_);
    return letztes_;
}

void Kameraaufnahme::sammlungSetzen(bool sammeln, bool leeren) {
    std::lock_guard<std::mutex> l(sperre_);
    if (leeren) gesammelt_.clear();
    sammeln_ = sammeln;
}

bool Kameraaufnahme::sammelt() const {
    std::lock_guard<std::mutex> l(sperre_);
    return sammeln_;
}

std::vector<Videodatei::Zeitbild> Kameraaufnahme::sammlungNehmen() {
    std::deque<Videodatei::Zeitbild> genommen;
    {
        std::lock_guard<std::mutex> l(sperre_);
        sammeln_ = false;
        // The swap keeps the lock short; building the vector happens outside it, so the camera
        // thread does not wait for that.
        genommen.swap(gesammelt_);
    }
    return {std::make_move_iterator(genommen.begin()), std::make_move_iterator(genommen.end())};
}

size_t Kameraaufnahme::gesammeltAnzahl() const {
    std::lock_guard<std::mutex> l(sperre_);
    return gesammelt_.size();
}

void Kameraaufnahme::zielgroesse(int w, int h, int& breite, int& hoehe) {
    // 640 x 480 gives s = 0.6 and 384 x 288; 1000 x 333 gives s = 0.384, and the height 127.87
    // becomes 128. Pictures up to 384 wide keep their size.
    const double s = std::min(1.0, static_cast<double>(Videodatei::kBreite) / std::max(1, w));
    // Widened to whole pixels; the tolerance keeps float noise (1280 x 0.3)
    // from adding a column.
    breite = std::max(1, static_cast<int>(std::ceil(w * s - 1e-9)));
    hoehe = std::max(1, static_cast<int>(std::ceil(h * s - 1e-9)));
}

void Kameraaufnahme::bildAngekommen(const QImage& roh) {
    if (roh.isNull()) return;
    int breite = 0, hoehe = 0;
    zielgroesse(roh.width(), roh.height(), breite, hoehe);
    QImage bild = (breite == roh.width() && hoehe == roh.height())
                      ? roh
                      : roh.scaled(breite, hoehe, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (bild.format() != QImage::Format_RGB32 && bild.format() != QImage::Format_ARGB32_Premultiplied)
        bild = bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (bild.isNull()) return;  // a failed conversion drops the picture
    const double t = uhr_();
    std::lock_guard<std::mutex> l(sperre_);
    // Checked under the lock that stoppen clears with, so a late picture cannot reappear after a
    // stop.
    if (!annehmen_) return;
    letztes_ = bild;
    if (!sammeln_) return;
    gesammelt_.push_back({t, std::move(bild)});
    // With the oldest picture at 10.0 s, one arriving at 75.1 s spans 65.1 s and pushes the oldest
    // out.
    if (t - gesammelt_.front().zeit > kFenster) gesammelt_.pop_front();
}

void Kameraaufnahme::laufen() {
    pthread_setname_np(pthread_self(), "vindora.kamera");
    std::unique_lock<std::mutex> l(steuerung_);
    bool offen = false;
    // Waits for the next start or stop.
    auto warten = [&] {
        // Read while `l` is held, so an order given from here on changes the count and ends the
        // wait.
        const uint64_t gesehen = befehl_;
        neu_.wait(l, [&] { return ende_ || befehl_ != gesehen; });
    };
    while (!ende_) {
        if (!sollLaufen_) {
            if (offen) {
                // Source calls can take long; holding the lock through them would block starten
                // and stoppen. The state may change meanwhile, hence the `continue` to look at it
                // afresh.
                l.unlock();
                quelle_->schliessen();
                l.lock();
                offen = false;
                continue;
            }
            warten();
            continue;
        }
        if (!offen) {
            l.unlock();
            offen = quelle_->oeffnen();
            l.lock();
            // A camera that cannot start delivers nothing until the next start.
            if (!offen) warten();
            continue;
        }
        // Tells the two causes of a null picture apart: after a stop or restart the count differs,
        // after a stream that ended it does not.
        const uint64_t vorher = befehl_;
        l.unlock();
        const QImage bild = quelle_->lesen();
        if (!bild.isNull()) bildAngekommen(bild);
        l.lock();
        if (bild.isNull() && befehl_ == vorher && !ende_) {
            // The stream ended by itself (the camera went away).
            l.unlock();
            quelle_->schliessen();
            l.lock();
            offen = false;
            // An order that came while the source was closing is acted on at once instead of being
            // slept through.
            if (befehl_ == vorher) warten();
        }
    }
    if (offen) {
        l.unlock();
        quelle_->schliessen();
    }
}
