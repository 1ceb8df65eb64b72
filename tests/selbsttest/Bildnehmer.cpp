// The screenshot taker of the scene scenarios: a program of its own beside
// the instrument, as a player's screen recorder would be. The instrument
// runs on Qt's VNC platform (a headless screen that others may look at);
// the taker watches the handshake folder, and for every "<scene>.bereit"
// without its ".fertig" it fetches the whole screen over VNC (RFB 3.3, no
// authentication, raw pixels), saves "<scene>.png" beside it and answers
// with "<scene>.fertig". It ends when "ende" or "ergebnis.json" appears, or
// after the given number of seconds.
//
//   bildnehmer <folder> <vnc port> <seconds>

#include <QImage>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Uhr = std::chrono::steady_clock;

// One TCP connection to this machine; it owns the descriptor and closes it at the end. Failures of
// u16 and u32 are remembered in ok_, so a caller may read several numbers in a row and ask once.
class Verbindung {
public:
    explicit Verbindung(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            // Marks the connection as not open and keeps the destructor from closing the
            // descriptor a second time.
            fd_ = -1;
        }
    }
    ~Verbindung() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool offen() const { return fd_ >= 0; }

    // Exactly n bytes, within 10 s.
    bool lesen(void* ziel, size_t n) {
        auto* p = static_cast<uint8_t*>(ziel);
        // One deadline for the whole call, not for each piece that arrives. Waiting in steps of
        // 100 ms lets the loop notice it even when the server sends nothing. With n = 0 the call
        // succeeds at once.
        const auto ende = Uhr::now() + std::chrono::seconds(10);
        while (n > 0) {
            pollfd f{fd_, POLLIN, 0};
            if (::poll(&f, 1, 100) < 0 || Uhr::now() > ende) return false;
            // A hang-up also goes on to recv: it first hands out what is still buffered, then
            // returns 0, which ends the read as failed.
            if (!(f.revents & (POLLIN | POLLHUP))) continue;
            const ssize_t r = ::recv(fd_, p, n, 0);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    bool schreiben(const void* q, size_t n) {
        const auto* p = static_cast<const uint8_t*>(q);
        while (n > 0) {
            // Without MSG_NOSIGNAL a server that has closed the connection would kill this program
            // by SIGPIPE; so it is an ordinary failure. A send may take only part of the bytes,
            // hence the loop.
            const ssize_t r = ::send(fd_, p, n, MSG_NOSIGNAL);
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    }
    uint16_t u16() {
        uint8_t b[2] = {};
        // Once a read has failed, later calls leave the socket alone and return 0. The value means
        // something only while ok() holds. The high byte comes first: 0x01 0x40 is 320.
        ok_ = ok_ && lesen(b, 2);
        return static_cast<uint16_t>(b[0] << 8 | b[1]);
    }
    uint32_t u32() {
        uint8_t b[4] = {};
        ok_ = ok_ && lesen(b, 4);
        // The casts come before the shifts because a byte of 128 or more, shifted by 24 as a
        // signed int, would not fit.
        return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
               static_cast<uint32_t>(b[2]) << 8 | b[3];
    }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = true;
};

void setze16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

// One whole screen, or nothing.
std::optional<QImage> bildschirm(int port) {
    Verbindung v(port);
    if (!v.offen()) return std::nullopt;
    char version[12];
    if (!v.lesen(version, 12) || std::memcmp(version, "RFB 003.", 8) != 0) return std::nullopt;
    // Answering 3.3 to any 3.x server selects the oldest handshake, in which the server names the
    // security type as one 32-bit number and offers no list to choose from.
    if (!v.schreiben("RFB 003.003\n", 12)) return std::nullopt;
    if (v.u32() != 1 || !v.ok()) return std::nullopt;  // 1: no authentication
    // Asks for a shared session, so that other viewers are not disconnected.
    const uint8_t geteilt = 1;
    if (!v.schreiben(&geteilt, 1)) return std::nullopt;
    const int breite = v.u16();
    const int hoehe = v.u16();
    // The server's own pixel format is read only to get past it; the request below replaces it.
    uint8_t format[16];
    if (!v.ok() || !v.lesen(format, 16)) return std::nullopt;
    const uint32_t namenslaenge = v.u32();
    // The limit is checked before the length is used to allocate.
    if (!v.ok() || namenslaenge > 4096) return std::nullopt;
    std::vector<uint8_t> name(namenslaenge);
    if (!v.lesen(name.data(), name.size())) return std::nullopt;
    if (breite <= 0 || hoehe <= 0) return std::nullopt;

    // 32 bits per pixel, little-endian, true colour 0xRRGGBB: a QImage RGB32 row.
    std::vector<uint8_t> m = {0, 0, 0, 0, 32, 24, 0, 1};
    setze16(m, 255);
    setze16(m, 255);
    setze16(m, 255);
    m.insert(m.end(), {16, 8, 0, 0, 0, 0});
    m.insert(m.end(), {2, 0});  // raw pixels only
    setze16(m, 1);
    m.insert(m.end(), {0, 0, 0, 0});
    m.insert(m.end(), {3, 0});  // the whole screen, not only what changed
    setze16(m, 0);
    setze16(m, 0);
    setze16(m, static_cast<uint16_t>(breite));
    setze16(m, static_cast<uint16_t>(hoehe));
    if (!v.schreiben(m.data(), m.size())) return std::nullopt;

    QImage bild(breite, hoehe, QImage::Format_RGB32);
    bild.fill(0);
    // Other messages may arrive before the picture and must be consumed in full, or the next type
    // byte would be read from the middle of one.
    for (;;) {
        uint8_t art = 0;
        if (!v.lesen(&art, 1)) return std::nullopt;
        if (art == 2) continue;  // bell
        if (art == 3) {          // cut text
            uint8_t leer[3];
            if (!v.lesen(leer, 3)) return std::nullopt;
            std::vector<uint8_t> text(v.u32());
            if (!v.ok() || !v.lesen(text.data(), text.size())) return std::nullopt;
            continue;
        }
        // The length of an unexpected message is not known here, so the stream cannot be picked up
        // again after it.
        if (art != 0) return std::nullopt;
        uint8_t leer = 0;
        if (!v.lesen(&leer, 1)) return std::nullopt;
        const int rechtecke = v.u16();
        for (int r = 0; r < rechtecke && v.ok(); ++r) {
            // The declarations are evaluated from left to right, which the order on the wire
            // depends on. As arguments of one function call the reads could happen in any order.
            const int x = v.u16(), y = v.u16(), w = v.u16(), h = v.u16();
            const int32_t kodierung = static_cast<int32_t>(v.u32());
            // The rectangle must lie inside the image, since the rows below are received straight
            // into its memory.
            if (!v.ok() || kodierung != 0 || x + w > breite || y + h > hoehe) return std::nullopt;
            for (int zeile = 0; zeile < h; ++zeile)
                if (!v.lesen(bild.scanLine(y + zeile) + static_cast<size_t>(x) * 4, static_cast<size_t>(w) * 4))
                    return std::nullopt;
        }
        if (!v.ok()) return std::nullopt;
        for (int y = 0; y < hoehe; ++y) {
            auto* z = reinterpret_cast<QRgb*>(bild.scanLine(y));
            // At depth 24 the fourth byte of a pixel carries no defined value; RGB32 expects it to
            // be 0xff.
            for (int x = 0; x < breite; ++x) z[x] |= 0xff000000u;
        }
        return bild;
    }
}

}  // namespace

// Exit codes: 0 when an end marker appears, 1 when the time runs out, 2 for a wrong number of
// arguments.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "bildnehmer <Ordner> <VNC-Port> <Sekunden>\n");
        return 2;
    }
    const fs::path ordner = argv[1];
    const int port = std::atoi(argv[2]);
    const auto ende = Uhr::now() + std::chrono::seconds(std::atoi(argv[3]));
    std::set<std::string> erledigt;
    while (Uhr::now() < ende) {
        std::error_code f;
        if (fs::exists(ordner / "ende", f) || fs::exists(ordner / "ergebnis.json", f)) return 0;
        // An error while listing, such as a folder that does not exist yet, only ends this pass;
        // the next one tries again.
        for (fs::directory_iterator it(ordner, f); !f && it != fs::directory_iterator(); it.increment(f)) {
            const fs::path p = it->path();
            if (p.extension() != ".bereit") continue;
            const std::string szene = p.stem().string();
            // The set still holds when the answer file has been removed, and the file holds for
            // scenes answered before this program started.
            if (erledigt.count(szene) || fs::exists(ordner / (szene + ".fertig"))) continue;
            const std::optional<QImage> bild = bildschirm(port);
            if (!bild) {
                std::fprintf(stderr, "bildnehmer: kein Bild für %s\n", szene.c_str());
                // The scene is not marked as done, so the next pass asks for it again until time
                // runs out.
                continue;
            }
            bild->save(QString::fromStdString((ordner / (szene + ".png")).string()), "PNG");
            // Written after the picture, because this file tells the other side that the picture
            // can be read. The temporary stream is closed at the end of the statement.
            std::ofstream(ordner / (szene + ".fertig")) << szene << ".png\n";
            erledigt.insert(szene);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 1;
}
