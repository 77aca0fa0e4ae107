#ifndef ZARN_TESTS_SUPPORT_TERMINAL_H
#define ZARN_TESTS_SUPPORT_TERMINAL_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace zarntest {

// A terminal window with an interactive bash in it, as a user has one: the
// shell leads a session of its own whose controlling terminal is a
// pseudo-terminal, so it has job control, and the keys typed reach its
// foreground job as the terminal's signals (Ctrl-C, Ctrl-\, Ctrl-Z).
// Closing it hangs the terminal up. The test's thread only.
class Terminal {
public:
    // Starts `bash -i` without start files in `workDir`, with the variables
    // that Child passes (childEnvironment).
    Terminal(const std::string& workDir, const std::vector<std::string>& env);
    // Closes the terminal, then kills and reaps a shell that is still there.
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool started() const { return shell > 0 && screen >= 0; }
    // Types `keys` into the terminal.
    void type(const std::string& keys);
    // Waits until the terminal has shown `text`; false after `seconds`.
    bool waitForScreen(const std::string& text, double seconds);
    // What the terminal has shown so far.
    const std::string& shown();
    // Closes the terminal, as when its window is closed: the system hangs
    // it up. The shell ends then; false when it has not within `seconds`.
    bool close(double seconds);

private:
    void readScreen();
    int screen = -1;
    pid_t shell = -1;
    bool reaped = false;
    std::string text;
};

}  // namespace zarntest

#endif
