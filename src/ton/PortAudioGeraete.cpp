// The device source over PortAudio, and the hardware fingerprint from ALSA's
// card list, which changes on hot-plug even while PortAudio keeps its
// first reading.

#include <portaudio.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Audiogeraete.h"
#include "PortAudioZugang.h"

namespace {

class PortAudioGeraete final : public Geraetequelle {
public:
    std::optional<std::vector<Eintrag>> eintraege() override {
        PortAudioZugang::Benutzung benutzung;
        if (!benutzung.bereit()) return std::nullopt;
        std::lock_guard<std::mutex> l(PortAudioZugang::sperre());
        const PaDeviceIndex anzahl = Pa_GetDeviceCount();
        if (anzahl < 0) return std::nullopt;
        std::vector<Eintrag> liste;
        for (PaDeviceIndex i = 0; i < anzahl; ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (!info || !info->name) continue;
            const PaHostApiInfo* host = Pa_GetHostApiInfo(info->hostApi);
            liste.push_back({static_cast<uint32_t>(i), host && host->name ? host->name : "", info->name,
                             info->maxInputChannels, info->maxOutputChannels});
        }
        return liste;
    }

    std::optional<uint32_t> standardAusgang() override { return standard(true); }
    std::optional<uint32_t> standardEingang() override { return standard(false); }

    // PortAudio knows no "current" buffer size of a device (a stream picks its
    // own): this is the device's default low latency in frames, what a stream
    // gets when it asks for nothing.
    std::optional<int64_t> puffer(uint32_t id) override {
        PortAudioZugang::Benutzung benutzung;
        if (!benutzung.bereit()) return std::nullopt;
        std::lock_guard<std::mutex> l(PortAudioZugang::sperre());
        if (id >= static_cast<uint32_t>(std::max<PaDeviceIndex>(Pa_GetDeviceCount(), 0))) return std::nullopt;
        const PaDeviceInfo* info = Pa_GetDeviceInfo(static_cast<PaDeviceIndex>(id));
        if (!info) return std::nullopt;
        const double latenz = info->maxOutputChannels > 0 ? info->defaultLowOutputLatency
                                                          : info->defaultLowInputLatency;
        const double frames = std::round(latenz * info->defaultSampleRate);
        if (!std::isfinite(frames) || frames < 1 || frames > 1e7) return std::nullopt;
        return static_cast<int64_t>(frames);
    }

    std::string kennung() override {
        std::ostringstream k;
        std::ifstream karten("/proc/asound/cards");
        if (karten && karten.peek() != std::ifstream::traits_type::eof()) k << karten.rdbuf();
        std::set<std::string> namen;  // sorted: the directory order is not stable
        std::error_code fehler;
        for (const auto& e : std::filesystem::directory_iterator("/dev/snd", fehler))
            namen.insert(e.path().filename().string());
        for (const auto& n : namen) k << '\n' << n;
        return k.str();
    }

private:
    std::optional<uint32_t> standard(bool ausgang) {
        PortAudioZugang::Benutzung benutzung;
        if (!benutzung.bereit()) return std::nullopt;
        std::lock_guard<std::mutex> l(PortAudioZugang::sperre());
        const PaDeviceIndex i = ausgang ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
        if (i < 0) return std::nullopt;
        return static_cast<uint32_t>(i);
    }
};

}  // namespace

Geraetequelle& systemGeraete() {
    static PortAudioGeraete quelle;
    return quelle;
}
