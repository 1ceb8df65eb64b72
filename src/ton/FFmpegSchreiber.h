#pragma once
// The chunk writer for AIFF, FLAC, ALAC and AAC, encoded and muxed with
// FFmpeg: AIFF as 24-bit big-endian PCM, FLAC and ALAC at 24 bits, AAC at
// 256 kbit/s with FFmpeg's own encoder; ALAC and AAC in an M4A container.
// Output goes through our own descriptor (created exclusively), so every
// write error is seen and reported with its cause.

#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "Audioschreiber.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

class FFmpegSchreiber final : public Stueckschreiber {
public:
    // Throws AudioschreibFehler when the file cannot be created or the
    // encoder refuses the rate or the settings.
    FFmpegSchreiber(Audioformat format, int abtastrate, std::filesystem::path nach, mode_t modus);
    ~FFmpegSchreiber() override;

    void schreibe(std::span<const float> werte) override;
    void abschliessen() override;
    int64_t geschrieben() const override { return anzahl_; }

private:
    static int schreibRueckruf(void* selbst, uint8_t* daten, int laenge);
    static int64_t sucheRueckruf(void* selbst, int64_t stelle, int woher);

    void rahmenSenden(bool letzter);
    void paketeAbholen();
    [[noreturn]] void scheitern(int fehler, const char* schritt);
    void freigeben();

    Audioformat format_;
    std::filesystem::path pfad_;
    int fd_ = -1;
    int ioFehler_ = 0;  // errno of the first failed write or seek

    AVFormatContext* behaelter_ = nullptr;
    AVCodecContext* kodierer_ = nullptr;
    AVStream* strom_ = nullptr;
    AVFrame* rahmen_ = nullptr;
    AVPacket* paket_ = nullptr;

    int rahmenGroesse_ = 0;  // samples per frame handed to the encoder
    int imRahmen_ = 0;       // samples already in `rahmen_`
    int64_t zeit_ = 0;       // presentation time of the next frame, in samples
    int64_t anzahl_ = 0;
    bool fertig_ = false;
    bool kaputt_ = false;
};
