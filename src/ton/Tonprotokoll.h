#pragma once
// The audio log: the application's one diagnostic channel. Every line goes to
// the system log (syslog, ident "Vindora") and to the text file "ton.log".
//
// Threads: `schreibe` may be called from any thread except the render thread.
// The caller pays for the syslog call and the time stamp; the file work runs
// later on one serial queue, so lines reach the file in call order and there
// is only ever one writer of the file in the process. Logging never fails
// and never blocks on the file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tonprotokoll {

// Records one line. Returns at once; never throws. Control characters in
// the text (see `entschaerft`) are written as escapes, so a file name that
// holds a line break can never make the log show a line of its own.
void schreibe(std::string_view text);

// The log folder; the autoslice diagnostics drop their WAV files here.
const std::filesystem::path& ordner();

// The log file.
const std::filesystem::path& datei();

// Blocks until every line handed to `schreibe` so far is in the file
// (for an orderly shutdown and for tests).
void abwarten();

// --- Building blocks, used by `schreibe` and open to tests ---

// A file larger than this is discarded whole before the next line.
inline constexpr std::uintmax_t kHoechstDateiGroesse = 1'000'000;

// "2026-01-31T17:05:09.123Z": UTC, milliseconds truncated.
std::string zeitstempel(std::chrono::system_clock::time_point zeit);

// Time stamp, one blank, the text unchanged, a line feed.
std::string zeile(std::chrono::system_clock::time_point zeit, std::string_view text);

// The text with every control character escaped: line feed, carriage return
// and tab as "\n", "\r", "\t", other C0 controls and DEL as "\xNN", the C1
// controls (UTF-8 C2 80 ... C2 9F) and the line and paragraph separators
// U+2028 and U+2029 as "\uNNNN". Everything else stays as it is.
std::string entschaerft(std::string_view text);

struct Ort {
    std::filesystem::path ordner;
    std::filesystem::path datei;
    bool ordnerAnlegen = false;  // only the default place is created
};

// Where the log lives, from the values of VINDORA_PROTOKOLL, XDG_STATE_HOME
// and HOME (each may be null for "not set"). VINDORA_PROTOKOLL, when set,
// names the file exactly and nothing is created; otherwise the file is
// "ton.log" in "Vindora" in the state folder ($XDG_STATE_HOME when it is an
// absolute path, else ~/.local/state).
Ort ortAus(const char* protokoll, const char* xdgState, const char* home);

// The append step: discards a file above `kHoechstDateiGroesse`, then appends
// `zeile`, creating the file when needed. Failures are ignored.
void anhaengen(const std::filesystem::path& datei, std::string_view zeile);

}  // namespace Tonprotokoll
