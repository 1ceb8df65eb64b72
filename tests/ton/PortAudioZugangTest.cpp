// The guard around opening and closing the JACK client: a signal that would
// end the process waits until the guarded stretch is over, then ends it as
// before; a second one, or one outside a stretch, ends the process at once. Each case runs in
// a child process that reports through a pipe how far it got.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "PortAudioZugang.h"

namespace {

void zugangMelden(int fd, char c) {
    if (::write(fd, &c, 1) != 1) ::_exit(3);
}

// Sleeps the whole time, also when a signal handler ran meanwhile.
void zugangSchlafen(long ms) {
    timespec rest{ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&rest, &rest) != 0) {
    }
}

// The child: "a" once it is ready for the signal, "b" at the end of the
// guarded stretch (or of the wait without one), "c" after it.
[[noreturn]] void zugangKind(int fd, int schutzTiefe) {
    if (schutzTiefe == 0) {
        { const PortAudioZugang::Abbruchschutz vorher; }  // the handler is in place
        zugangMelden(fd, 'a');
        zugangSchlafen(2000);
        zugangMelden(fd, 'b');
    } else {
        const PortAudioZugang::Abbruchschutz aussen;
        {
            std::optional<PortAudioZugang::Abbruchschutz> innen;
            if (schutzTiefe >= 2) innen.emplace();
            zugangMelden(fd, 'a');
            zugangSchlafen(200);
        }
        // Nested: the inner guard is gone, the outer one still holds.
        zugangMelden(fd, 'b');
    }
    zugangMelden(fd, 'c');
    ::_exit(0);
}

TEST(PortAudioZugang, AbbruchWartetAufDasEndeDesSchutzes) {
    struct Fall {
        int signal;
        int schutzTiefe;
        int anzahl;            // signals sent
        const char* erwartet;  // what the child wrote before it ended
    };
    const Fall faelle[] = {
        {SIGTERM, 1, 1, "ab"},
        {SIGINT, 1, 1, "ab"},
        {SIGHUP, 1, 1, "ab"},
        // Nested: only the last guard to go passes the signal on.
        {SIGTERM, 2, 1, "ab"},
        // A second signal does not wait.
        {SIGTERM, 1, 2, "a"},
        // Without a guard the signal ends the child while it waits.
        {SIGTERM, 0, 1, "a"},
    };
    for (const Fall& f : faelle) {
        // A signal this process ignores (a shell's background job ignores
        // SIGINT) stays ignored: no guard handles it, the child runs to its end.
        struct sigaction bisher {};
        ASSERT_EQ(::sigaction(f.signal, nullptr, &bisher), 0);
        const bool ignoriert = (bisher.sa_flags & SA_SIGINFO) == 0 && bisher.sa_handler == SIG_IGN;
        int rohr[2];
        ASSERT_EQ(::pipe(rohr), 0);
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            ::close(rohr[0]);
            zugangKind(rohr[1], f.schutzTiefe);
        }
        ::close(rohr[1]);
        std::string gelesen;
        char c;
        while (gelesen.find('a') == std::string::npos && ::read(rohr[0], &c, 1) == 1) gelesen += c;
        for (int i = 0; i < f.anzahl; ++i) {
            ::kill(kind, f.signal);
            ::usleep(20 * 1000);
        }
        while (::read(rohr[0], &c, 1) == 1) gelesen += c;
        ::close(rohr[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        EXPECT_EQ(gelesen, ignoriert ? "abc" : f.erwartet) << "Signal " << f.signal << ", Tiefe " << f.schutzTiefe;
        if (ignoriert) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << "Signal " << f.signal << ", Tiefe " << f.schutzTiefe;
        EXPECT_EQ(WTERMSIG(status), f.signal);
    }
}

}  // namespace
