/*
 * Streams a WAV file to an output device through a ring buffer. `spielen` opens the file, fills
 * the ring, starts the device and then a feeder thread; the feeder decodes to mono and writes the
 * ring, the audio callback drains it. The end travels the other way: the feeder marks the end of
 * the file, the callback marks the ring as played out, and the feeder then reports and closes the
 * stream. A generation number, raised at each start and stop, makes outdated reports void.
 */
#include "SessionSpieler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Ringpuffer.h"

namespace {

// The top byte is widened to unsigned first; as a plain int, a value of 0x80 or more would be
// shifted into the sign bit.
uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Reads a WAV file frame by frame, channels averaged to mono. Takes the
// encodings the core reader takes (32-bit float, 16- and 24-bit PCM).
class WavStrom {
public:
    explicit WavStrom(const std::filesystem::path& datei) : name_(datei.filename().string()) {
        fd_ = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw SpielerFehler::datei(name_, std::strerror(errno));
        // The destructor does not run for an object whose constructor throws, so the descriptor is
        // closed by hand here.
        try {
            kopfLesen();
        } catch (...) {
            ::close(fd_);
            throw;
        }
    }
    ~WavStrom() { ::close(fd_); }

    double abtastrate() const { return rate_; }

    // Up to `n` mono samples into `ziel`; fewer only at the end of the data
    // (or when the file can no longer be read).
    size_t lies(float* ziel, size_t n) {
        size_t fertig = 0;
        const size_t rahmenBytes = static_cast<size_t>(bytes_) * kanaele_;
        while (fertig < n) {
            // Counts whole frames; an incomplete frame at the end of the data is dropped.
            const int64_t rest = (ende_ - stelle_) / static_cast<int64_t>(rahmenBytes);
            if (rest <= 0) break;
            // With 16-bit stereo a frame has 4 bytes, so the buffer of 65536 bytes takes 16384
            // frames per pass. A frame larger than the buffer (very many channels) still counts as
            // one, and the buffer grows to hold it.
            const size_t m = std::min({n - fertig, static_cast<size_t>(rest), std::max<size_t>(1, puffer_.size() / rahmenBytes)});
            const size_t laenge = m * rahmenBytes;
            if (puffer_.size() < laenge) puffer_.resize(laenge);
            size_t da = 0;
            while (da < laenge) {
                const ssize_t r = ::pread(fd_, puffer_.data() + da, laenge - da, stelle_ + static_cast<off_t>(da));
                if (r < 0 && errno == EINTR) continue;
                // `stelle_` and `fertig` advance only after a whole block was decoded, so a block
                // that breaks off adds nothing to the result.
                if (r <= 0) return fertig;
                da += static_cast<size_t>(r);
            }
            const float teil = 1.0f / static_cast<float>(kanaele_);
            for (size_t i = 0; i < m; ++i) {
                float summe = 0.0f;
                for (int k = 0; k < kanaele_; ++k) summe += probe(puffer_.data() + i * rahmenBytes + static_cast<size_t>(k) * bytes_);
                ziel[fertig + i] = kanaele_ == 1 ? summe : summe * teil;
            }
            stelle_ += static_cast<off_t>(laenge);
            fertig += m;
        }
        return fertig;
    }

private:
    // Turns one little-endian sample into a float; integer formats map to -1.0 up to just below
    // 1.0. `kopfLesen` has let through only 32-bit float and 16- or 24-bit PCM, so what is left
    // after the first two cases is 24-bit.
    float probe(const uint8_t* p) const {
        if (format_ == 3) {
            float f;
            const uint32_t bits = u32(p);
            std::memcpy(&f, &bits, 4);
            return f;
        }
        if (bytes_ == 2) return static_cast<float>(static_cast<int16_t>(u16(p))) * (1.0f / 32768.0f);
        int32_t v = static_cast<int32_t>(p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16));
        // Sign extension from 24 to 32 bits: 0xFFFFFF becomes -1, and 0x800000 becomes -8388608,
        // which scales to -1.0.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) * (1.0f / 8388608.0f);
    }

    // All or nothing: false on an error and also when the file ends before `laenge` bytes.
    bool liesAn(void* ziel, size_t laenge, off_t stelle) {
        auto* p = static_cast<uint8_t*>(ziel);
        while (laenge > 0) {
            const ssize_t r = ::pread(fd_, p, laenge, stelle);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            stelle += r;
            laenge -= static_cast<size_t>(r);
        }
        return true;
    }

    // Walks the chunks from byte 12 to the end of the file, so the format may stand before or
    // after the data and unknown chunks are skipped. The fields are checked after the walk, when
    // both have been seen.
    void kopfLesen() {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) throw SpielerFehler::datei(name_, std::strerror(errno));
        const int64_t groesse = info.st_size;
        uint8_t kopf[12];
        if (groesse < 12 || !liesAn(kopf, 12, 0) || std::memcmp(kopf, "RIFF", 4) != 0 ||
            std::memcmp(kopf + 8, "WAVE", 4) != 0)
            throw SpielerFehler::datei(name_, "keine WAV-Datei");
        int format = 0, kanaele = 1, bits = 16;
        uint32_t rate = 0;
        bool daten = false;
        for (int64_t stelle = 12; groesse - stelle >= 8;) {
            uint8_t c[8];
            if (!liesAn(c, 8, stelle)) break;
            const int64_t laenge = u32(c + 4);
            const int64_t inhalt = stelle + 8;
            if (std::memcmp(c, "fmt ", 4) == 0) {
                uint8_t f[26] = {};
                // Limited by the buffer, the stated chunk length and what the file still holds. 16
                // bytes are the least that contain the bit depth at offset 14.
                const size_t n = static_cast<size_t>(std::min<int64_t>({26, laenge, groesse - inhalt}));
                if (n < 16 || !liesAn(f, n, inhalt)) throw SpielerFehler::datei(name_, "Formatangabe beschädigt");
                format = u16(f);
                kanaele = u16(f + 2);
                rate = u32(f + 4);
                bits = u16(f + 14);
                // The extensible form keeps the actual format code in the first two bytes of its
                // subformat field, at offset 24; hence at least 26 bytes.
                if (format == 0xFFFE && n >= 26) format = u16(f + 24);
            } else if (std::memcmp(c, "data", 4) == 0) {
                daten = true;
                stelle_ = inhalt;
                // A stated length beyond the end of the file, as a cut-off file has, is reduced to
                // what is there.
                ende_ = std::min(groesse, inhalt + laenge);
            }
            // Chunks are padded to even length: one at 12 with 17 bytes of content is followed by
            // the next at 12 + 8 + 17 + 1 = 38.
            stelle = inhalt + laenge + (laenge & 1);
        }
        if (!daten || rate < 1000 || rate > 768000) throw SpielerFehler::datei(name_, "keine Audiodaten");
        if (!((format == 3 && bits == 32) || (format == 1 && (bits == 16 || bits == 24))))
            throw SpielerFehler::datei(name_, "Format nicht unterstützt");
        format_ = format;
        // A channel count of 0 is taken as 1; otherwise the frame size would be 0 and `lies` would
        // divide by it.
        kanaele_ = std::max(kanaele, 1);
        bytes_ = bits / 8;
        rate_ = rate;
        puffer_.resize(1 << 16);
    }

    std::string name_;
    int fd_ = -1;
    int format_ = 3;
    int kanaele_ = 1;
    int bytes_ = 4;
    double rate_ = 0;
    off_t stelle_ = 0;
    int64_t ende_ = 0;
    std::vector<uint8_t> puffer_;
};

bool stummGeschaltet() {
    const char* s = std::getenv("VINDORA_STUMM");
    return s && std::strcmp(s, "1") == 0;
}

}  // namespace

// What a report needs after the feeder has handed it over. It is shared and held weakly by the
// report, so one delivered after the player is gone finds nothing and returns.
struct SessionSpieler::Kern {
    std::mutex sperre;
    uint64_t generation = 0;
    std::function<void()> fertig;
};

// One running preview. The feeder and the audio callback hold plain pointers to it, so it may be
// destroyed only after `beenden` has joined the thread and closed the stream.
struct SessionSpieler::Lauf {
    explicit Lauf(std::unique_ptr<WavStrom> d, size_t platz) : datei(std::move(d)), ring(platz) {}

    std::unique_ptr<WavStrom> datei;
    Ringpuffer<> ring;
    std::atomic<bool> dateiEnde{false};
    std::atomic<bool> ausgespielt{false};
    // Set before the device starts and only read afterwards, so it needs no atomic.
    bool stumm = false;

    std::mutex sperre;
    std::condition_variable wecker;
    bool abbrechen = false;                  // under `sperre`
    std::unique_ptr<Wiedergabestrom> strom;  // under `sperre`
    std::thread faden;

    // Feeder side: tops the ring up from the file.
    void nachfuellen(std::vector<float>& block) {
        while (!dateiEnde.load(std::memory_order_relaxed)) {
            const size_t frei = ring.frei();
            if (frei == 0) return;
            const size_t n = std::min(frei, block.size());
            const size_t gelesen = datei->lies(block.data(), n);
            ring.schreibe(std::span<const float>(block.data(), gelesen));
            // Fewer samples than asked mean the end. If the file ends exactly with a block, the
            // next pass reads 0 and sets the flag then. It is set after the write, so whoever sees
            // it also sees the last samples.
            if (gelesen < n) dateiEnde.store(true, std::memory_order_release);
        }
    }

    // Audio thread: allocates nothing, takes no lock.
    void fuellen(std::span<float> ziel) {
        // Read before the ring is checked: once the flag is seen, all samples are in the ring, and
        // an empty ring means the end. Without the flag, an empty ring is just a feeder running
        // late, and silence fills the gap.
        const bool ende = dateiEnde.load(std::memory_order_acquire);
        const size_t n = ring.lies(ziel);
        std::fill(ziel.begin() + static_cast<std::ptrdiff_t>(n), ziel.end(), 0.0f);
        // Silenced after the samples were taken, so the ring empties at the normal pace and the
        // end is still reached.
        if (stumm) std::fill(ziel.begin(), ziel.end(), 0.0f);
        if (ende && ring.verfuegbar() == 0) ausgespielt.store(true, std::memory_order_release);
    }

    // The flag is set under the lock so that the feeder cannot miss it between its check and its
    // wait. The join happens without the lock, which the feeder needs to return. After a normal
    // end the feeder has already taken the stream, and the reset finds nothing.
    void beenden() {
        {
            std::lock_guard<std::mutex> l(sperre);
            abbrechen = true;
        }
        wecker.notify_all();
        if (faden.joinable()) faden.join();
        std::lock_guard<std::mutex> l(sperre);
        strom.reset();
    }
};

SessionSpieler::SessionSpieler(Wiedergabegeraet& geraet, Zustellung zustellen)
    : geraet_(geraet), zustellen_(std::move(zustellen)), kern_(std::make_shared<Kern>()) {}

SessionSpieler::~SessionSpieler() { stoppen(); }

void SessionSpieler::fertigSetzen(std::function<void()> fertig) {
    std::lock_guard<std::mutex> l(kern_->sperre);
    kern_->fertig = std::move(fertig);
}

void SessionSpieler::spielen(const std::filesystem::path& datei, const std::string& geraetUID) {
    // Comes first, so a file that cannot be opened still leaves the old preview stopped.
    stoppen();
    auto strom = std::make_unique<WavStrom>(datei);
    // Sets both the device rate and the ring: at 48000 Hz half a second is 24000 samples, which
    // the ring rounds up to 32768. Low rates get at least 16384.
    const double rate = strom->abtastrate();
    // Half a second of sound ahead of the device.
    auto lauf = std::make_unique<Lauf>(std::move(strom), std::max<size_t>(16384, static_cast<size_t>(rate / 2)));
    lauf->stumm = stummGeschaltet();
    std::vector<float> block(8192);
    // Filled before the device starts, so the first callback finds sound. The feeder does not
    // exist yet, so the ring still has a single writer.
    lauf->nachfuellen(block);

    Lauf* l = lauf.get();
    auto ausgabe = geraet_.starten(geraetUID, rate, [l](std::span<float> ziel) { l->fuellen(ziel); });
    {
        std::lock_guard<std::mutex> g(l->sperre);
        l->strom = std::move(ausgabe);
    }

    uint64_t generation;
    {
        std::lock_guard<std::mutex> g(kern_->sperre);
        generation = ++kern_->generation;
    }
    std::weak_ptr<Kern> kern = kern_;
    Zustellung zustellen = zustellen_;
    l->faden = std::thread([l, kern, generation, zustellen, block = std::move(block)]() mutable {
        std::unique_lock<std::mutex> g(l->sperre);
        for (;;) {
            // The file is read without the lock, so `beenden` can set its flag without waiting for
            // the disk.
            g.unlock();
            l->nachfuellen(block);
            g.lock();
            if (l->abbrechen) return;
            if (l->ausgespielt.load(std::memory_order_acquire)) break;
            // The callback does not wake the feeder, so it looks again every 5 ms; at 48000 Hz the
            // device takes about 240 samples in that time.
            l->wecker.wait_for(g, std::chrono::milliseconds(5));
            if (l->abbrechen) return;
        }
        // Ended: the end is told first and the device let go right after, so
        // a slow close (a busy audio server) never delays the player's view.
        std::unique_ptr<Wiedergabestrom> strom = std::move(l->strom);
        g.unlock();
        auto melden = [kern, generation] {
            auto k = kern.lock();
            if (!k) return;
            std::function<void()> fertig;
            {
                std::lock_guard<std::mutex> s(k->sperre);
                if (k->generation != generation) return;  // stopped or replaced meanwhile
                // Copied under the lock but called outside it, so the callback can itself use
                // `fertigSetzen` without a deadlock.
                fertig = k->fertig;
            }
            if (fertig) fertig();
        };
        if (zustellen)
            zustellen(std::move(melden));
        else
            melden();
        strom.reset();
    });
    // Stored last: if opening the file or starting the device throws, `lauf_` stays empty and
    // `spielt` is false.
    lauf_ = std::move(lauf);
}

void SessionSpieler::stoppen() {
    {
        std::lock_guard<std::mutex> g(kern_->sperre);
        // Raised before the feeder is joined and even without a running preview, so that a report
        // already queued finds another number and does nothing.
        ++kern_->generation;
    }
    if (!lauf_) return;
    lauf_->beenden();
    lauf_.reset();
}

bool SessionSpieler::spielt() const {
    // A preview that has ended stays in `lauf_` until the next stop, so the flag decides, not the
    // pointer alone.
    return lauf_ && !lauf_->ausgespielt.load(std::memory_order_acquire);
}
