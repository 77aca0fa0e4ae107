/*
 * Runs an interactive bash on a pseudo-terminal. The master side is kept non-blocking as `screen`,
 * and the forked shell's new session takes the slave side as its controlling terminal. type writes
 * keys to the master, and readScreen drains what the shell printed into `text`, which shown and
 * waitForScreen search. close drops the master so that the shell is hung up, then polls for its
 * exit; the destructor kills and reaps a shell that close has not reaped.
 */
#include "Terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ChildProcess.h"

namespace zarntest {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

Terminal::Terminal(const std::string& workDir, const std::vector<std::string>& env) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // On any failure here, screen and shell stay -1, so started() reports false.
    if (master < 0) return;
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
        ::close(master);
        return;
    }
    screen = master;
    // Non-blocking, so that readScreen stops when nothing is left to read instead of waiting.
    fcntl(screen, F_SETFL, fcntl(screen, F_GETFL) | O_NONBLOCK);
    const std::string device = ptsname(master);
    std::vector<std::string> argWords{"/bin/bash", "--norc", "--noprofile", "-i"};
    std::vector<std::string> envWords = childEnvironment(env);
    envWords.push_back("PS1=$ ");
    envWords.push_back("TERM=dumb");
    std::vector<char*> argv = pointersTo(argWords);
    std::vector<char*> envp = pointersTo(envWords);
    // Taken before fork: a child whose getppid differs had already lost its parent before the
    // death signal was set, so it exits.
    pid_t parent = getpid();
    shell = fork();
    if (shell == 0) {
        // Only async-signal-safe calls between fork and exec. The shell
        // dies with the test. A session leader without a terminal gets the
        // first one it opens as its controlling terminal.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        if (setsid() < 0 || chdir(workDir.c_str()) != 0) _exit(126);
        int terminal = open(device.c_str(), O_RDWR);
        if (terminal < 0) _exit(126);
        if (dup2(terminal, 0) < 0 || dup2(terminal, 1) < 0 || dup2(terminal, 2) < 0) _exit(126);
        // When open returned 0, 1 or 2, that descriptor is itself a standard one and must stay
        // open.
        if (terminal > 2) ::close(terminal);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed; 127 tells this apart from the 126 of the earlier steps.
        _exit(127);
    }
}

Terminal::~Terminal() {
    if (screen >= 0) ::close(screen);
    if (shell > 0 && !reaped) {
        kill(shell, SIGKILL);
        waitpid(shell, nullptr, 0);
    }
}

void Terminal::type(const std::string& keys) {
    size_t done = 0;
    while (done < keys.size()) {
        // Draining output first keeps the shell from blocking on a full terminal buffer while keys
        // are still being written.
        readScreen();
        ssize_t written = write(screen, keys.data() + done, keys.size() - done);
        if (written > 0)
            done += static_cast<size_t>(written);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Terminal::readScreen() {
    char buffer[4096];
    ssize_t count;
    while (screen >= 0 && (count = read(screen, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
}

const std::string& Terminal::shown() {
    readScreen();
    return text;
}

bool Terminal::waitForScreen(const std::string& wanted, double seconds) {
    Clock::time_point deadline = after(seconds);
    for (;;) {
        if (shown().find(wanted) != std::string::npos) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool Terminal::close(double seconds) {
    if (screen >= 0) ::close(screen);
    screen = -1;
    Clock::time_point deadline = after(seconds);
    while (!reaped && Clock::now() < deadline) {
        // Only a return of the shell's pid counts as reaped, so the destructor does not wait on it
        // again.
        reaped = waitpid(shell, nullptr, WNOHANG) == shell;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return reaped;
}

}  // namespace zarntest
