/*
 * Writes messages to syslog at notice level, opening the log on first use.
 */
#include "Gpuprotokoll.h"

#include <syslog.h>

void Gpuprotokoll::schreibe(const std::string& text) {
    static const bool offen = [] {
        openlog("Vindora", LOG_PID, LOG_USER);
        return true;
    }();
    (void)offen;
    syslog(LOG_NOTICE, "Video: %s", text.c_str());
}
