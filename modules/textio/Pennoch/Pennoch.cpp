#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "AbortableWait.h"
#include "Corvane.h"
#include "Descriptor.h"
#include "EscapeCopy.h"
#include "RunStop.h"

// Pennoch appends each incoming text to a file between a prefix and a
// suffix, flushing after every value. The file is opened at the first value
// after construction or a change of name, and reopened after a failed write.
// A FIFO is waited for (its reader, room in it) only until the run is
// aborted; then the value is dropped with a line.
//
// Threads: all calls on the flow thread.
class Pennoch : public Corvane {
public:
    explicit Pennoch(std::string& instanceName);
    // Closes the file.
    ~Pennoch() override;

    // Opens the file if needed and appends prefix, value and suffix.
    void writeData(void* value);
    // Store the escape copy of the value (\n and \t are understood).
    void setPrefix(void* value);
    void setSuffix(void* value);
    // Closes the open file and keeps the new name (a std::string); the
    // next value opens it.
    void setFilename(void* value);

    std::string prefix;
    std::string suffix;
    std::string filename;
    // Open in append mode, close-on-exec; null while closed.
    FILE* file;

private:
    bool append(const char* text);
    void close();
};

namespace {

// How often an open looks again for a FIFO's reader: the system tells a
// writer nothing of a reader's arrival, so the look is repeated; an abort
// ends the pause between two looks at once.
const std::chrono::milliseconds kReaderLookPause(20);

// The stream's writes to a FIFO: each waits for room only until the run is
// aborted, then fails (ECANCELED), as a write error does. The cookie is
// the descriptor, closed with the stream.
ssize_t writeToFifo(void* cookie, const char* data, size_t size) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(cookie));
    switch (vorn::writeAll(fd, data, size)) {
        case vorn::WriteEnd::written: return static_cast<ssize_t>(size);
        case vorn::WriteEnd::aborted: errno = ECANCELED; return -1;
        case vorn::WriteEnd::failed: break;
    }
    return -1;
}

int closeFifo(void* cookie) { return close(static_cast<int>(reinterpret_cast<intptr_t>(cookie))); }

// Opens a FIFO for appending once it has a reader; null when the run is
// aborted first, or the FIFO cannot be opened.
FILE* openFifo(const std::string& path) {
    for (;;) {
        vorn::Descriptor fd(open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
        if (fd) {
            const cookie_io_functions_t fifo = {nullptr, writeToFifo, nullptr, closeFifo};
            FILE* file = fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd.get())), "w", fifo);
            if (file != nullptr) fd.release();
            return file;
        }
        if (errno != ENXIO && errno != EINTR) return nullptr;
        if (vorn::sleepUntil(vorn::WaitClock::now() + kReaderLookPause) == vorn::WaitEnd::aborted) return nullptr;
    }
}

// Opens `path` in append mode, creating it when missing.
FILE* openForAppending(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) return openFifo(path);
    return std::fopen(path.c_str(), "ae");
}

}  // namespace

Pennoch::Pennoch(std::string& instanceName)
    : Corvane(nullptr, "NoName"), suffix("\n"), filename("FlowDefault.dat"), file(nullptr) {
    name = instanceName;
    description = "Write data to a file (like Display plus redirection of STDOUT, but more selective)";
    inputs.push_back(Corvane::Input("data", CORVANE_HANDLER(&Pennoch::writeData), vorn_cstring, "To be written"));
    inputs.push_back(Corvane::Input("prefix", CORVANE_HANDLER(&Pennoch::setPrefix), vorn_cstring,
                                    "e.g \"Interesting number: \""));
    inputs.push_back(Corvane::Input("suffix", CORVANE_HANDLER(&Pennoch::setSuffix), vorn_cstring, "e.g \"\\n\""));
    inputs.push_back(Corvane::Input("filename", CORVANE_HANDLER(&Pennoch::setFilename), vorn_string,
                                    "Default: FlowDefault.dat"));
    std::cout << name << " instantiated" << std::endl;
}

Pennoch::~Pennoch() {
    close();
    std::cout << "Pennoch weg" << std::endl;
}

void Pennoch::writeData(void* value) {
    if (file == nullptr) file = openForAppending(filename);
    if (file == nullptr) {
        std::cerr << "could not open/create " << filename << std::endl;
        return;
    }
    if (!append(value != nullptr ? static_cast<const char*>(value) : "")) {
        // Closing lets the next value open the file again.
        if (vorn::runStopRequested())
            std::cerr << name << ": Gave up writing to " << filename << ": the run stops" << std::endl;
        else
            std::cerr << name << ": could not write to " << filename << std::endl;
        close();
    }
}

bool Pennoch::append(const char* text) {
    // The pieces meet in the stream's buffer and leave in one write.
    return std::fwrite(prefix.data(), 1, prefix.size(), file) == prefix.size() && std::fputs(text, file) >= 0 &&
           std::fwrite(suffix.data(), 1, suffix.size(), file) == suffix.size() && std::fflush(file) == 0;
}

void Pennoch::close() {
    if (file == nullptr) return;
    std::fclose(file);
    file = nullptr;
}

void Pennoch::setPrefix(void* value) { prefix = vorn::escapeCopy(static_cast<const char*>(value)); }

void Pennoch::setSuffix(void* value) { suffix = vorn::escapeCopy(static_cast<const char*>(value)); }

void Pennoch::setFilename(void* value) {
    if (value == nullptr) return;
    close();
    filename = *static_cast<std::string*>(value);
}

CORVANE_MODULE(Pennoch)
