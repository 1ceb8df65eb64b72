#pragma once
// The error of both video sources, the file reader and the camera: four
// cases, each with one German description. The description goes through
// Qt's translation with the German text as the key, so without a
// translation the German text is shown.

#include <exception>
#include <string>

class Videofehler : public std::exception {
public:
    enum class Fall { keinLeser, keinBild, keineKamera, kameraVerweigert };

    // "Video nicht lesbar: " + text
    static Videofehler keinLeser(std::string text);
    // "Die Datei enthält kein Video."
    static Videofehler keinBild();
    // "Keine Kamera gefunden."
    static Videofehler keineKamera();
    // The camera device refused access.
    static Videofehler kameraVerweigert();

    Fall fall() const { return fall_; }
    // The text of keinLeser; empty for the other cases.
    const std::string& text() const { return text_; }
    // What the player reads (translated when a translation is installed).
    std::string beschreibung() const;
    // The German description.
    const char* what() const noexcept override { return deutsch_.c_str(); }

    bool operator==(const Videofehler& o) const { return fall_ == o.fall_ && text_ == o.text_; }

private:
    Videofehler(Fall fall, std::string text);
    Fall fall_;
    std::string text_;
    std::string deutsch_;
};
