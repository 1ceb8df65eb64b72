#pragma once
// One session recording: everything the turntables play, kept on disk while
// it grows so that hours of material never sit in memory. The raw file holds
// the samples as little-endian 32-bit floats, mono, no header; its length is
// always `anzahl` x 4 bytes.
//
// The raw file and a small rate note beside it live in the process's private
// folder (Privatordner), created exclusively with mode 0600. Each append is
// written straight through to the file, so if the program dies mid-session
// the recording is still on disk; the next start finds it with `verwaiste`
// and takes it over with `uebernehmen`.
//
// Threads: all calls on the main thread (the tick appends, model operations
// do the rest). File I/O: never the render thread.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Audioformat.h"
#include "Privatordner.h"

class SessionFehler : public std::exception {
public:
    enum class Art {
        anlegen,    // the raw file cannot be created
        schreiben,  // an append failed; the recording has stopped
        lesen       // the raw file cannot be read back
    };

    static SessionFehler anlegen(const std::string& grund);
    static SessionFehler schreiben(const std::string& grund);
    static SessionFehler lesen(const std::string& grund);

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const SessionFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    SessionFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

class Sessionmitschnitt {
public:
    // A new, empty recording in the process's private folder (or `ordner`).
    // Throws SessionFehler (anlegen) when the raw file cannot be created.
    explicit Sessionmitschnitt(double abtastrate);
    Sessionmitschnitt(double abtastrate, const Privatordner& ordner);
    // Closes the raw file if still open and deletes it.
    ~Sessionmitschnitt();

    Sessionmitschnitt(const Sessionmitschnitt&) = delete;
    Sessionmitschnitt& operator=(const Sessionmitschnitt&) = delete;

    double abtastrate() const { return abtastrate_; }
    int64_t anzahl() const { return anzahl_; }
    float spitze() const { return spitze_; }
    bool offen() const { return fd_ >= 0; }
    const std::filesystem::path& roh() const { return roh_; }

    // Appends the samples and raises the peak; does nothing once closed. When
    // the write fails, only the whole samples that reached the file count,
    // the recording is closed and SessionFehler (schreiben) is thrown.
    void anhaengen(std::span<const float> werte);

    // Flushes the raw file to disk and closes it; no more samples are taken.
    // Throws SessionFehler (schreiben) when the flush or the close fails; the
    // recording is closed either way.
    void abschliessen();

    // The export gain: min(0.891 / spitze, 20), or 1 when spitze <= 0.0001.
    float verstaerkung() const;

    // Streams the normalised recording into `nach` (replacing any file there)
    // in blocks of 65,536 samples. Throws SessionFehler (lesen) before touching
    // the target when the raw file cannot be read, AudioschreibFehler (zuLang)
    // before touching it when the format cannot hold the recording, and
    // AudioschreibFehler for every write error. Never changes the recording.
    void exportieren(const std::filesystem::path& nach, Audioformat format) const;

    // The preview file: "Vindora-Session-anhoeren.wav" in the private folder.
    static std::filesystem::path vorhoerDatei();

    // --- Rescue after a crash ---

    struct Verwaist {
        std::filesystem::path roh;
        double abtastrate = 0;
        int64_t anzahl = 0;
    };

    // Raw recordings left in the private folders of ended processes. Their
    // previews are deleted, and folders that hold no recording are removed,
    // on the way.
    static std::vector<Verwaist> verwaiste(const std::filesystem::path& basis = Privatordner::basis());

    // Moves a left recording into this process's private folder (or `ordner`)
    // as a closed, exportable recording. Throws SessionFehler (lesen).
    static std::unique_ptr<Sessionmitschnitt> uebernehmen(const Verwaist& verwaist);
    static std::unique_ptr<Sessionmitschnitt> uebernehmen(const Verwaist& verwaist, const Privatordner& ordner);

private:
    struct Uebernahme {};
    Sessionmitschnitt(Uebernahme, const Verwaist& verwaist, const Privatordner& ordner);

    static std::filesystem::path rateDatei(const std::filesystem::path& roh);
    void rateNotieren();

    double abtastrate_;
    int64_t anzahl_ = 0;
    float spitze_ = 0.0f;
    std::filesystem::path ordner_;
    std::filesystem::path roh_;
    int fd_ = -1;
};
