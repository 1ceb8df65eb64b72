#pragma once
// The five export formats and everything about them that is not a dialog:
// titles, extensions, content types, the value remembered in the settings,
// the format implied by a file name, and the rule by which the save panel's
// name field follows the chosen format.
//
// All mono at the rate given. Writing lives in Audioschreiber.h.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class Audioformat { wav, aiff, flac, alac, aac };

namespace Audioformate {

// In the order of the format pop-up.
inline constexpr std::array<Audioformat, 5> alle = {Audioformat::wav, Audioformat::aiff,
                                                     Audioformat::flac, Audioformat::alac,
                                                     Audioformat::aac};

// "wav", "aiff", "flac", "alac", "aac".
std::string_view rohwert(Audioformat format);
std::optional<Audioformat> ausRohwert(std::string_view wert);

// The pop-up title, e.g. "FLAC (24-bit)".
std::string_view titel(Audioformat format);

// The file extension without dot; "m4a" for both alac and aac.
std::string_view endung(Audioformat format);

// The MIME content type.
std::string_view typ(Audioformat format);

// A file-dialog name filter such as "FLAC (24-bit) (*.flac)".
std::string dateifilter(Audioformat format);

// The value stored in the setting `exportFormat`: the raw value, except
// "m4a" for aac.
std::string_view einstellungswert(Audioformat format);

// The format remembered in the setting: "m4a" is aac, a raw value is its
// format, anything else is wav.
Audioformat ausEinstellung(std::string_view wert);

// The format implied by a file's extension (case-insensitive): aif/aiff,
// flac, m4a (aac); anything else, no extension included, is wav. Never alac.
Audioformat aus(const std::filesystem::path& datei);

// The save panel's name field after choosing `format`: the text without its
// extension, then "." and the format's extension ("" becomes ".wav").
std::string nameMitEndung(std::string_view name, Audioformat format);

// The name a file of `format` is written under, so that name and content
// agree: a name ending in the format's extension (any case; "aif" for aiff)
// stays; one ending in another export format's extension gets this format's
// instead ("mix2.flac" as WAV is "mix2.wav"); any other name gets it
// appended ("mix" and "take.2" become "mix.wav" and "take.2.wav").
std::string nameFuer(std::string_view name, Audioformat format);
// The same for the file name of a path; the folder stays.
std::filesystem::path dateiFuer(const std::filesystem::path& datei, Audioformat format);

}  // namespace Audioformate
