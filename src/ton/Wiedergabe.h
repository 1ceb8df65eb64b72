#pragma once
// A plain output stream for playing a file outside the engine (the session
// preview). The sound comes from a fill function called on the audio thread;
// the device behind it is PortAudio in the program and a fake in tests.

#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class SpielerFehler : public std::exception {
public:
    enum class Art {
        datei,  // the file cannot be read as audio
        geraet  // no output stream could be opened
    };

    static SpielerFehler datei(const std::string& name, const std::string& grund);
    static SpielerFehler geraet(const std::string& grund);

    Art art() const { return art_; }
    const std::string& beschreibung() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const SpielerFehler& o) const { return art_ == o.art_ && text_ == o.text_; }

private:
    SpielerFehler(Art art, std::string text) : art_(art), text_(std::move(text)) {}
    Art art_;
    std::string text_;
};

// A running output stream; destroying it stops and closes it.
class Wiedergabestrom {
public:
    virtual ~Wiedergabestrom() = default;
};

class Wiedergabegeraet {
public:
    // Fills one block of mono samples. Audio thread: must allocate nothing,
    // take no lock and not block.
    using Fuellen = std::function<void(std::span<float> ziel)>;

    virtual ~Wiedergabegeraet() = default;

    // Opens and starts a stream at `abtastrate` on the output device with
    // `geraetUID` (empty or unknown: the system's default output). The mono
    // signal goes to every channel the stream has. Throws SpielerFehler.
    virtual std::unique_ptr<Wiedergabestrom> starten(std::string_view geraetUID, double abtastrate,
                                                     Fuellen fuellen) = 0;
};

// Output through PortAudio.
std::unique_ptr<Wiedergabegeraet> portAudioWiedergabe();
