/*
 * Plays a mono signal, which a caller's function produces piece by piece, on an output device
 * through PortAudio. The returned stream object is the playback: its constructor opens and starts
 * the stream, its destructor stops and closes it. In between, PortAudio's audio thread calls the
 * fill function and copies each sample to one or two channels. Failures to start are thrown as
 * `SpielerFehler`.
 */
#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "Audiogeraete.h"
#include "PortAudioZugang.h"
#include "Wiedergabe.h"

SpielerFehler SpielerFehler::datei(const std::string& name, const std::string& grund) {
    return {Art::datei, "„" + name + "“ kann nicht abgespielt werden: " + grund};
}

SpielerFehler SpielerFehler::geraet(const std::string& grund) {
    return {Art::geraet, "Keine Tonausgabe: " + grund};
}

namespace {

// Longer callback buffers are split: 10000 frames are filled as 4096, 4096 and 1808.
constexpr unsigned long kStueck = 4096;  // mono scratch, sized once

class PortAudioStrom final : public Wiedergabestrom {
public:
    PortAudioStrom(std::string_view geraetUID, double abtastrate, Wiedergabegeraet::Fuellen fuellen)
        : fuellen_(std::move(fuellen)), mono_(kStueck) {
        if (!benutzung_.bereit())
            throw SpielerFehler::geraet(Pa_GetErrorText(static_cast<PaError>(benutzung_.fehler())));
        std::lock_guard<std::mutex> l(PortAudioZugang::sperre());
        PaDeviceIndex geraet = paNoDevice;
        if (!geraetUID.empty()) {
            const PaDeviceIndex anzahl = Pa_GetDeviceCount();
            // The first output device with this UID wins. A negative count, PortAudio's error
            // result, skips the loop.
            for (PaDeviceIndex i = 0; i < anzahl && geraet == paNoDevice; ++i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                const PaHostApiInfo* host = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
                if (info && info->name && info->maxOutputChannels > 0 &&
                    Audiogeraete::uid(host && host->name ? host->name : "", info->name) == geraetUID)
                    geraet = i;
            }
        }
        // An empty or unknown UID ends up here, at the system default.
        if (geraet == paNoDevice) geraet = Pa_GetDefaultOutputDevice();
        const PaDeviceInfo* info = geraet == paNoDevice ? nullptr : Pa_GetDeviceInfo(geraet);
        if (!info || info->maxOutputChannels < 1) throw SpielerFehler::geraet("kein Ausgabegerät");
        // Set before the stream starts, since the callback reads it without a lock.
        kanaele_ = std::min(info->maxOutputChannels, 2);

        PaStreamParameters aus{};
        aus.device = geraet;
        aus.channelCount = kanaele_;
        aus.sampleFormat = paFloat32;
        aus.suggestedLatency = info->defaultHighOutputLatency;  // a preview, not an instrument
        PaError r = Pa_OpenStream(&strom_, nullptr, &aus, abtastrate, paFramesPerBufferUnspecified,
                                  paNoFlag, &rueckruf, this);
        if (r != paNoError) throw SpielerFehler::geraet(Pa_GetErrorText(r));
        r = Pa_StartStream(strom_);
        if (r != paNoError) {
            // The destructor does not run when the constructor throws, so the open stream is
            // closed by hand.
            Pa_CloseStream(strom_);
            throw SpielerFehler::geraet(Pa_GetErrorText(r));
        }
    }

    ~PortAudioStrom() override {
        std::lock_guard<std::mutex> l(PortAudioZugang::sperre());
        // Waits for the callback to finish before the members it uses are destroyed.
        Pa_StopStream(strom_);
        Pa_CloseStream(strom_);
    }

private:
    // Audio thread: fills in pieces of the preallocated scratch; allocates nothing.
    static int rueckruf(const void*, void* ausgabe, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* selbst) {
        auto* s = static_cast<PortAudioStrom*>(selbst);
        auto* ziel = static_cast<float*>(ausgabe);
        while (frames > 0) {
            const unsigned long n = std::min(frames, kStueck);
            std::span<float> stueck(s->mono_.data(), n);
            s->fuellen_(stueck);
            // The format is interleaved, so in stereo each sample is written twice in a row: s0 s0
            // s1 s1.
            for (unsigned long i = 0; i < n; ++i)
                for (int k = 0; k < s->kanaele_; ++k) *ziel++ = stueck[i];
            frames -= n;
        }
        return paContinue;
    }

    PortAudioZugang::Benutzung benutzung_;  // first member: initialised before, released after the stream
    Wiedergabegeraet::Fuellen fuellen_;
    std::vector<float> mono_;
    int kanaele_ = 1;
    PaStream* strom_ = nullptr;
};

class PortAudioWiedergabe final : public Wiedergabegeraet {
public:
    std::unique_ptr<Wiedergabestrom> starten(std::string_view geraetUID, double abtastrate, Fuellen fuellen) override {
        // The negated comparison also rejects NaN, and `isfinite` catches infinity.
        if (!(abtastrate > 0) || !std::isfinite(abtastrate)) throw SpielerFehler::geraet("ungültige Abtastrate");
        return std::make_unique<PortAudioStrom>(geraetUID, abtastrate, std::move(fuellen));
    }
};

}  // namespace

std::unique_ptr<Wiedergabegeraet> portAudioWiedergabe() { return std::make_unique<PortAudioWiedergabe>(); }
