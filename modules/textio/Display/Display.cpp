#include <poll.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "AbortableWait.h"
#include "Corvane.h"
#include "EscapeCopy.h"

// Display writes each incoming text to standard output between a prefix
// and a suffix (by default nothing and a line feed), without a flush of its
// own. Into a pipe it waits for the reader only until the run is aborted;
// then the value is dropped.
//
// Threads: all calls on the flow thread.
class Display : public Corvane {
public:
    explicit Display(std::string& instanceName);
    ~Display() override;

    // Writes prefix, value and suffix to standard output.
    void printData(void* value);
    // Store the escape copy of the value (\n and \t are understood).
    void setPrefix(void* value);
    void setSuffix(void* value);

    std::string prefix;
    std::string suffix;
};

namespace {

// Whether standard output is a pipe, FIFO or socket, whose reader may stop
// reading; looked at once.
bool outputMayStall() {
    static const bool mayStall = [] {
        struct stat info;
        return fstat(STDOUT_FILENO, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
    }();
    return mayStall;
}

// Writes `line` to standard output as std::cout does, through the stream's
// buffer, so the order with other lines holds; the buffer is flushed only
// once the pipe has room, and a line that does not fit it goes around it,
// so that no write blocks past an abort, which drops it.
void writeAbortably(const std::string& line) {
    const size_t room = __fbufsize(stdout);
    if (!__flbf(stdout) && room > 0 && __fpending(stdout) + line.size() < room) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        return;
    }
    if (vorn::waitForDescriptor(STDOUT_FILENO, POLLOUT) == vorn::WaitEnd::aborted) return;
    std::fflush(stdout);
    vorn::writeAll(STDOUT_FILENO, line.data(), line.size());
}

}  // namespace

Display::Display(std::string& instanceName) : Corvane(nullptr, "NoName"), suffix("\n") {
    name = instanceName;
    description = "Plugin to display data to STDOUT (i.e. terminal)";
    inputs.push_back(Corvane::Input("data", CORVANE_HANDLER(&Display::printData), vorn_cstring, "To be displayed"));
    inputs.push_back(Corvane::Input("prefix", CORVANE_HANDLER(&Display::setPrefix), vorn_cstring,
                                    "e.g \"Interesting number: \""));
    inputs.push_back(Corvane::Input("suffix", CORVANE_HANDLER(&Display::setSuffix), vorn_cstring, "e.g \"\\n\""));
    std::cout << name << " instantiated" << std::endl;
}

Display::~Display() { std::cout << name << " destructed." << std::endl; }

void Display::printData(void* value) {
    // One write for the whole line, so that another thread's lines (a
    // Display fed by a command's reader) cannot cut into it.
    const std::string line = prefix + (value != nullptr ? static_cast<const char*>(value) : "") + suffix;
    if (outputMayStall())
        writeAbortably(line);
    else
        std::cout << line;
}

void Display::setPrefix(void* value) { prefix = vorn::escapeCopy(static_cast<const char*>(value)); }

void Display::setSuffix(void* value) { suffix = vorn::escapeCopy(static_cast<const char*>(value)); }

CORVANE_MODULE(Display)
