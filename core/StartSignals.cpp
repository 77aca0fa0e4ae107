/*
 * A load-time constructor records, once and before main, which signals were ignored and the
 * blocked mask; the accessors only read them.
 */
#include "StartSignals.h"

namespace vorn {

namespace {

sigset_t ignored;
sigset_t mask;

__attribute__((constructor)) void takeStartSignals() {
    sigemptyset(&ignored);
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction action;
        if (sigaction(sig, nullptr, &action) != 0) continue;
        // With SA_SIGINFO the handler sits in sa_sigaction, so sa_handler is not compared.
        if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN) sigaddset(&ignored, sig);
    }
    sigprocmask(SIG_BLOCK, nullptr, &mask);
}

}  // namespace

bool ignoredAtStart(int sig) { return sigismember(&ignored, sig) == 1; }

const sigset_t& maskAtStart() { return mask; }

}  // namespace vorn
