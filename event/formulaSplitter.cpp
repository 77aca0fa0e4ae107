#include "formulaSplitter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ChildStart.h"
#include "Descriptor.h"
#include "TextNumbers.h"

// The text of formulaSplitter.pl, built into the library.
extern const char formulaSplitterProgram[];

namespace formulaSplitter {
namespace {

// The kernel's limit on one program argument, less its NUL.
constexpr size_t kMaxDefinitionLength = 32 * 4096 - 1;

std::string tooLong(size_t length) {
    return "Definition too long for the formula splitter (" + vorn::toText(static_cast<unsigned long>(length)) +
           " characters); formula left empty.";
}

// Both ends lie above the standard descriptors, as the child start asks.
bool openPipe(vorn::Pipe& pipe, std::string& problem) {
    if (vorn::openPipe(pipe, vorn::PipeEnds::aboveStandard)) return true;
    problem = std::string("Cannot open a pipe to the formula splitter: ") + std::strerror(errno);
    return false;
}

// Starts perl with the program and the definition as one argument after
// "--", so no part of a definition is ever read as an option or a command.
// Its standard input reads nothing.
bool start(const std::string& definition, int output, pid_t& child, std::string& problem) {
    const char* arguments[] = {"perl", "-e", formulaSplitterProgram, "--", definition.c_str(), nullptr};
    vorn::Descriptor nothing(open("/dev/null", O_RDONLY | O_CLOEXEC));
    int failure = nothing && vorn::keepAboveStandard(nothing)
                      ? vorn::startChild(child, "perl", const_cast<char* const*>(arguments), nothing.get(), output)
                      : errno;
    if (failure == 0) return true;
    problem = failure == E2BIG ? tooLong(definition.size())
                               : std::string("Cannot run perl for the formula splitter: ") + std::strerror(failure);
    return false;
}

// Reads to the end, keeping at most `limit` bytes; the splitter's output is
// a few lines per field, far below the limit.
void readAll(int fd, size_t limit, std::string& output) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        size_t room = limit - output.size();
        output.append(buffer, std::min(room, static_cast<size_t>(got)));
    }
}

}  // namespace

bool run(const std::string& definition, std::string& output, std::string& problem) {
    output.clear();
    if (definition.find('\0') != std::string::npos) {
        problem = "Definition holds a NUL character; formula left empty.";
        return false;
    }
    if (definition.size() > kMaxDefinitionLength) {
        problem = tooLong(definition.size());
        return false;
    }
    vorn::Pipe pipe;
    if (!openPipe(pipe, problem)) return false;
    pid_t child;
    bool started = start(definition, pipe.writeEnd.get(), child, problem);
    // The child holds its own copy: with this one closed, its exit ends the read.
    pipe.writeEnd.reset();
    if (started) {
        readAll(pipe.readEnd.get(), 65536 + 8 * definition.size(), output);
        vorn::reapChild(child);
    }
    return started;
}

}  // namespace formulaSplitter
