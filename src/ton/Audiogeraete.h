#pragma once
// The system's audio devices: for the audio menu and settings (the model
// publishes the list), for the engine host (a stored UID to a device, names
// for its log lines, buffer sizes) and for a watch that tells the model when
// the list changes.
//
// A device's UID is its host API's name + ":" + its name, stable across
// re-enumeration (PortAudio's indices are not). Only devices with at least
// one channel are listed.
//
// The system is read through a `Geraetequelle`: PortAudio in the program, a
// fake in tests. All calls are synchronous and may run on any thread except
// the render thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <vector>

struct Audiogeraet {
    uint32_t id = 0;         // the system's index of the device, valid until the list is read anew
    std::string uid;         // what the settings store
    std::string name;        // display name
    int64_t eingaenge = 0;   // input channels
    int64_t ausgaenge = 0;   // output channels

    bool operator==(const Audiogeraet&) const = default;
};

// What the audio system reports.
class Geraetequelle {
public:
    struct Eintrag {
        uint32_t id = 0;
        std::string hostApi;
        std::string name;
        int64_t eingaenge = 0;
        int64_t ausgaenge = 0;
    };

    virtual ~Geraetequelle() = default;
    // Every device in the system's order; nothing when the list is unreadable.
    virtual std::optional<std::vector<Eintrag>> eintraege() = 0;
    virtual std::optional<uint32_t> standardAusgang() = 0;
    virtual std::optional<uint32_t> standardEingang() = 0;
    // The device's buffer size in frames; nothing when unknown.
    virtual std::optional<int64_t> puffer(uint32_t id) = 0;
    // A fingerprint of the hardware that changes when devices come or go,
    // even while the list itself cannot be read anew; "" when there is none.
    virtual std::string kennung() { return {}; }
};

// The process's PortAudio device source.
Geraetequelle& systemGeraete();

namespace Audiogeraete {

// host API name + ":" + device name.
std::string uid(std::string_view hostApi, std::string_view name);

// The localised, case-insensitive name order: true when `a` sorts before `b`.
// Names equal but for letter case compare equal.
bool vorNamen(std::string_view a, std::string_view b);

// Every device with a channel, stably sorted by name; empty when the list is
// unreadable.
std::vector<Audiogeraet> alle(Geraetequelle& quelle);
std::vector<Audiogeraet> alle();

// The id of the listed device with exactly this UID (case-sensitive);
// nothing for an empty UID (without asking the system) or an unknown one.
std::optional<uint32_t> id(std::string_view uid, Geraetequelle& quelle);
std::optional<uint32_t> id(std::string_view uid);

enum class Textart { name, uid };
// One text of a device: its name or its UID; nothing for an unknown id.
std::optional<std::string> text(uint32_t id, Textart art, Geraetequelle& quelle);
std::optional<std::string> text(uint32_t id, Textart art);

std::optional<int64_t> puffer(uint32_t id, Geraetequelle& quelle);
std::optional<int64_t> puffer(uint32_t id);

std::optional<uint32_t> standardAusgang(Geraetequelle& quelle);
std::optional<uint32_t> standardEingang(Geraetequelle& quelle);

// Calls `handler` every time the device list changes, on the watch's own
// thread (a Qt caller hops to its main thread). Registers for the life of
// the process: the watches stop when it exits, each after the check it is
// in, so none is cut off inside the audio libraries (a JACK client cut off
// while it starts can leave JACK's shared database locked, and every later
// JACK client on the machine hangs).
void beobachten(std::function<void()> handler);
// The same over `quelle`, checked every `takt`.
void beobachten(std::function<void()> handler, Geraetequelle& quelle, std::chrono::milliseconds takt);

}  // namespace Audiogeraete

// Watches a device source by polling: every `takt` it reads the list and the
// hardware fingerprint and calls `handler` when either differs from the last
// reading.
class Geraetewaechter {
public:
    Geraetewaechter(Geraetequelle& quelle, std::function<void()> handler,
                    std::chrono::milliseconds takt = std::chrono::milliseconds(2000));
    // Without a thread: the owner calls `pruefen` itself.
    Geraetewaechter(Geraetequelle& quelle, std::function<void()> handler, std::nullptr_t);
    ~Geraetewaechter();

    Geraetewaechter(const Geraetewaechter&) = delete;
    Geraetewaechter& operator=(const Geraetewaechter&) = delete;

    // One polling step: reads the system and calls the handler on a change.
    void pruefen();

private:
    Geraetequelle& quelle_;
    std::function<void()> handler_;
    std::vector<Audiogeraet> liste_;
    std::string kennung_;
    std::mutex sperre_;
    std::condition_variable wecker_;
    bool ende_ = false;
    std::thread faden_;
};
