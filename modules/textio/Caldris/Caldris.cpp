#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "AbortableWait.h"
#include "Corvane.h"
#include "Descriptor.h"
#include "Mesgrave.h"
#include "RunStop.h"

// Caldris sends the whole content of a text file as one string: at once for
// a file given on "filename", and, when it drives the flow, for each file
// named in the list file given on "listfile". Every new receiver gets the
// current content at once, since literal values arrive before connections.
// Relative names are taken from the flow file's directory.
//
// Threads: all calls on the flow thread; Stop may come from another thread.
class Caldris : public Corvane {
public:
    explicit Caldris(std::string& instanceName);
    ~Caldris() override;

    // The base connection, then the current content to every receiver.
    void AddReceiver(int output, Corvane* receiver, int input) override;
    using Corvane::AddReceiver;
    // Reads and sends every listed file in list order; a stop does not cut
    // the list short, an aborted run reads no further file.
    void Start() override;
    // Clears the running flag; prints nothing.
    void Stop() override;

    // Reads the named file (a std::string) and sends its content; an empty
    // name does nothing, a file that cannot be read keeps the old content.
    void readFile(void* value);
    // Replaces the list by the lines of the named list file; sends nothing.
    void readList(void* value);

    std::string content;
    std::vector<std::string> list;

private:
    // How the lines about a read name what is read: "file" or "list".
    struct Reading {
        const char* noun;
        const char* capitalNoun;
    };
    // Reads the file named by `value` (a std::string) into `text` and says
    // how it went; false, with `text` unchanged, for an empty name or a
    // file that could not be read.
    bool readNamed(void* value, const Reading& reading, std::string& text);
    // `name` below the flow file's directory unless it is absolute.
    std::string resolve(const std::string& name);
    // Prints one line on standard output: the instance name, ": ", `text`.
    void report(const std::string& text);
};

namespace {

enum class ReadResult { Read, NotOpened, Refused, Failed, Stopped };

const size_t kReadChunk = 65536;

// A device, pipe or FIFO may never end (/dev/zero, `yes |`): what is read
// from one is given up beyond this size, far above any text typed or piped
// in, instead of growing until memory runs out. A regular file ends at its
// size.
const size_t kMaxStreamBytes = size_t(16) << 20;

// Whether a file of this kind is refused: a directory holds no text, and a
// socket cannot be opened. Regular files, devices, pipes and FIFOs are read.
bool refusedKind(mode_t mode) { return S_ISDIR(mode) || S_ISSOCK(mode); }

// Opens `path` for reading. A FIFO is opened without waiting for a writer,
// so that the wait (then done before the reads) ends when the run is
// aborted.
vorn::Descriptor openForReading(const std::string& path, bool fifo) {
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0);
    int fd;
    do fd = open(path.c_str(), flags);
    while (fd < 0 && errno == EINTR);
    return vorn::Descriptor(fd);
}

// Reads `fd`, a file of kind `mode`, to its end into `whole`. Anything but
// a regular file is read only when input is there, so that an aborted run
// ends the wait, and is given up beyond kMaxStreamBytes.
ReadResult readToEnd(int fd, mode_t mode, std::string& whole) {
    const bool regular = S_ISREG(mode);
    std::vector<char> chunk(kReadChunk);
    for (;;) {
        short events = 0;
        if (!regular && vorn::waitForDescriptor(fd, POLLIN, vorn::kNoDeadline, &events) == vorn::WaitEnd::aborted)
            return ReadResult::Stopped;
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return ReadResult::Failed;
        if (got == 0) {
            // A FIFO opened before its writer came reads as empty until the
            // writer comes; it has ended only once poll reports the hang-up
            // of a writer that came.
            if (S_ISFIFO(mode) && (events & POLLHUP) == 0) continue;
            return ReadResult::Read;
        }
        whole.append(chunk.data(), static_cast<size_t>(got));
        if (!regular && whole.size() > kMaxStreamBytes) return ReadResult::Failed;
    }
}

// Reads a whole file into `text`; `text` is changed only when the whole
// file was read. The kind is checked before the open, since opening a
// socket fails as a missing file does.
ReadResult readWholeFile(const std::string& path, std::string& text) {
    struct stat info;
    const bool known = stat(path.c_str(), &info) == 0;
    if (known && refusedKind(info.st_mode)) return ReadResult::Refused;
    const vorn::Descriptor file = openForReading(path, known && S_ISFIFO(info.st_mode));
    if (!file) return ReadResult::NotOpened;
    if (fstat(file.get(), &info) != 0 || refusedKind(info.st_mode)) return ReadResult::Refused;
    try {
        std::string whole;
        const ReadResult result = readToEnd(file.get(), info.st_mode, whole);
        if (result == ReadResult::Read) text.swap(whole);
        return result;
    } catch (const std::bad_alloc&) {
        return ReadResult::Failed;
    } catch (const std::length_error&) {
        return ReadResult::Failed;
    }
}

// The lines of `text` without their line feeds; a last line without a line
// feed counts, an empty text has no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

}  // namespace

Caldris::Caldris(std::string& instanceName) : Corvane(nullptr, "NoName") {
    name = instanceName;
    description = "Read data from file";
    inputs.push_back(Corvane::Input("filename", CORVANE_HANDLER(&Caldris::readFile), vorn_string,
                                    "Path to file to be read"));
    inputs.push_back(Corvane::Input("listfile", CORVANE_HANDLER(&Caldris::readList), vorn_string,
                                    "Path to list of files"));
    outputs.push_back(Corvane::Output("data", vorn_string, "The contents of the file as string"));
    std::cout << name << " instantiated" << std::endl;
}

Caldris::~Caldris() { std::cout << "Caldris weg" << std::endl; }

void Caldris::AddReceiver(int output, Corvane* receiver, int input) {
    Corvane::AddReceiver(output, receiver, input);
    SendOutput(0, &content);
}

void Caldris::Start() {
    std::cout << name + " running.\n" << std::flush;
    running = true;
    // A copy: a receiver may give the module a new list while it runs.
    const std::vector<std::string> entries = list;
    // The running flag is not looked at between files: a stop does not end
    // the reading of the list. An abort does.
    for (const std::string& entry : entries) {
        if (vorn::runStopRequested()) {
            report("The run stops: the rest of the list is not read");
            break;
        }
        std::string fileName = entry;
        readFile(&fileName);
    }
    running = false;
    std::cout << "Stop()\n" << std::flush;
}

void Caldris::Stop() { running = false; }

void Caldris::readFile(void* value) {
    std::string text;
    if (!readNamed(value, {"file", "File"}, text)) return;
    content.swap(text);
    SendOutput(0, &content);
}

void Caldris::readList(void* value) {
    list.clear();
    std::string text;
    if (readNamed(value, {"list", "List"}, text)) list = splitLines(text);
}

bool Caldris::readNamed(void* value, const Reading& reading, std::string& text) {
    if (value == nullptr) return false;
    const std::string fileName = *static_cast<std::string*>(value);
    if (fileName.empty()) return false;
    const std::string named = std::string(reading.noun) + " " + fileName;
    switch (readWholeFile(resolve(fileName), text)) {
        case ReadResult::NotOpened: report(std::string(reading.capitalNoun) + " not found: " + fileName); return false;
        case ReadResult::Refused: report("Not a regular file: " + fileName); return false;
        case ReadResult::Failed:
            report("Reading " + named);
            report("Could not read " + named);
            return false;
        case ReadResult::Stopped:
            report("Gave up waiting for " + named + ": the run stops");
            return false;
        case ReadResult::Read: break;
    }
    report("Reading " + named);
    return true;
}

std::string Caldris::resolve(const std::string& fileName) {
    if (fileName[0] == '/' || manager == nullptr) return fileName;
    const std::string flowFile = manager->getFilename();
    const size_t slash = flowFile.rfind('/');
    if (slash == std::string::npos) return fileName;
    return flowFile.substr(0, slash) + "/" + fileName;
}

void Caldris::report(const std::string& text) { std::cout << name + ": " + text + "\n" << std::flush; }

CORVANE_MODULE(Caldris)
