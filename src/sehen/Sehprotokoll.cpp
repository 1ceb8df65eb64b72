/*
 * Passes diagnostic lines to one process-wide sink, or to syslog while none is set. One mutex
 * covers the sink and the call into it, so a sink must not call back into these functions.
 */
#include "Sehprotokoll.h"

#include <mutex>
#include <string>
#include <syslog.h>

namespace Sehprotokoll {

namespace {

std::mutex& sperre() {
    static std::mutex s;
    return s;
}

Ziel& ziel() {
    static Ziel z;
    return z;
}

void systemlog(std::string_view text) {
    static std::once_flag offen;
    std::call_once(offen, [] { openlog("Vindora", LOG_PID, LOG_USER); });
    // `%s` needs a terminating zero, which a `string_view` does not promise.
    const std::string zeile(text);
    syslog(LOG_NOTICE, "%s", zeile.c_str());
}

}  // namespace

void schreibe(std::string_view text) {
    std::lock_guard<std::mutex> g(sperre());
    if (ziel()) ziel()(text);
    else systemlog(text);
}

Ziel zielSetzen(Ziel neu) {
    std::lock_guard<std::mutex> g(sperre());
    Ziel alt = std::move(ziel());
    ziel() = std::move(neu);
    return alt;
}

}  // namespace Sehprotokoll
