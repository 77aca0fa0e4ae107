#ifndef ZARN_TESTS_SUPPORT_INHERITEDSIGNALS_H
#define ZARN_TESTS_SUPPORT_INHERITEDSIGNALS_H

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The signal state that a program running flows is started with, for tests
// that check what its children inherit. The test's thread only.
namespace zarntest {

// While it lives, the process ignores exactly the signals `ignored` (those
// it handles are left alone: exec resets them to their default), and the
// calling thread blocks exactly `blocked`; a child started meanwhile begins
// with that, and exec keeps it.
class SignalsAtLaunch {
public:
    SignalsAtLaunch(const std::vector<int>& ignored, const std::vector<int>& blocked) {
        for (int sig = 1; sig < NSIG; ++sig) {
            struct sigaction now = {};
            if (sigaction(sig, nullptr, &now) != 0) continue;
            bool wanted = listed(ignored, sig);
            bool isIgnored = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
            if (wanted == isIgnored) continue;
            struct sigaction changed = {};
            changed.sa_handler = wanted ? SIG_IGN : SIG_DFL;
            sigaction(sig, &changed, nullptr);
            previous.emplace_back(sig, now);
        }
        sigset_t mask;
        sigemptyset(&mask);
        for (int sig : blocked) sigaddset(&mask, sig);
        pthread_sigmask(SIG_SETMASK, &mask, &previousMask);
    }
    ~SignalsAtLaunch() {
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        for (const auto& [sig, action] : previous) sigaction(sig, &action, nullptr);
    }
    SignalsAtLaunch(const SignalsAtLaunch&) = delete;
    SignalsAtLaunch& operator=(const SignalsAtLaunch&) = delete;

private:
    static bool listed(const std::vector<int>& signals, int sig) {
        for (int s : signals)
            if (s == sig) return true;
        return false;
    }
    std::vector<std::pair<int, struct sigaction>> previous;
    sigset_t previousMask;
};

// The line `name` ("SigBlk", "SigIgn") of /proc/<pid>/status for a process
// that blocks or ignores `signals`.
inline std::string statusLine(const char* name, const std::vector<int>& signals) {
    uint64_t bits = 0;
    for (int sig : signals) bits |= uint64_t(1) << (sig - 1);
    char text[40];
    std::snprintf(text, sizeof text, "%s:\t%016llx\n", name, static_cast<unsigned long long>(bits));
    return text;
}

// How the program is started in the tests of what its children inherit:
// plainly, and as under nohup from a shell that also ignores and blocks
// more. The children start with what the program started with.
struct Launch {
    const char* what;
    std::vector<int> ignored;
    std::vector<int> blocked;
};
inline const std::vector<Launch>& launches() {
    static const std::vector<Launch> all = {
        {"plain", {}, {}},
        {"nohup and more", {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGXFSZ}, {SIGTERM, SIGINT, SIGUSR2}},
    };
    return all;
}

}  // namespace zarntest

#endif
