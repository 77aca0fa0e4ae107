#ifndef ZARN_TESTS_SUPPORT_XMLFLOW_H
#define ZARN_TESTS_SUPPORT_XMLFLOW_H

#include <sys/types.h>

#include <string>

#include "FlowRun.h"

namespace zarntest {

// A Stepper named "stepper" that sends `steps` signals without pause.
std::string stepperWithoutPause(int steps);
// An XmFeed named `instance` that sends the next of `files` at each step.
std::string feed(const std::string& instance, const std::string& files);
// A Display named "display" that shows each value of `sender` between
// "[" and "]\n".
std::string display(const std::string& sender);

// A listening socket on 127.0.0.1 that nobody should connect to.
class Listener {
public:
    Listener();
    ~Listener();
    // Whether a connection came in since the last call.
    bool wasContacted();
    std::string url(const std::string& file) const;

    int fd;
    int port;
};

// Runs `flow` as a user without privileges: as "nobody" (through setpriv)
// when the tests run as root, else as the tests' own user; after the shell
// commands `limits` (as RunOptions::limits) when given. Expects a normal
// end without sanitizer reports. A build out of that user's reach runs from
// a copy in /tmp. False when there is no way to change user or to reach a
// copy; `result` is then unset.
bool runUnprivileged(FlowRun& run, const std::string& flow, ChildResult& result, const std::string& limits = "");
// The user that runUnprivileged runs as.
uid_t unprivilegedUser();

}  // namespace zarntest

#endif
