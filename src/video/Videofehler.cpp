#include "Videofehler.h"

#include <QCoreApplication>

namespace {

// The fixed German texts; they are also the translation keys.
const char* kern(Videofehler::Fall f) {
    switch (f) {
        case Videofehler::Fall::keinLeser: return "Video nicht lesbar: ";
        case Videofehler::Fall::keinBild: return "Die Datei enthält kein Video.";
        case Videofehler::Fall::keineKamera: return "Keine Kamera gefunden.";
        case Videofehler::Fall::kameraVerweigert:
            // Linux has no camera switch in a privacy panel: access is the
            // permission on the device file.
            return "Kamera nicht erlaubt. Freigabe: Zugriff auf das Videogerät (/dev/video…, Gruppe „video“) erlauben.";
    }
    return "";
}

}  // namespace

Videofehler::Videofehler(Fall fall, std::string text)
    : fall_(fall), text_(std::move(text)), deutsch_(std::string(kern(fall)) + text_) {}

Videofehler Videofehler::keinLeser(std::string text) { return {Fall::keinLeser, std::move(text)}; }
Videofehler Videofehler::keinBild() { return {Fall::keinBild, {}}; }
Videofehler Videofehler::keineKamera() { return {Fall::keineKamera, {}}; }
Videofehler Videofehler::kameraVerweigert() { return {Fall::kameraVerweigert, {}}; }

std::string Videofehler::beschreibung() const {
    return QCoreApplication::translate("Videofehler", kern(fall_)).toStdString() + text_;
}
