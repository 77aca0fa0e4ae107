#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildSpawn.h"
#include "Corvane.h"
#include "DeliveryThread.h"
#include "Descriptor.h"
#include "RunStop.h"
#include "Say.h"
#include "TextNumbers.h"

// Pashtin runs a command as a child process and pipes the flow through it:
// each string on input "string" goes to the command's standard input with a
// line feed, and each line that the command prints leaves on output
// "string" from the module's reader thread. The command line is split at
// white space and started without a shell; the child gets the two pipe
// ends and standard error, and no other descriptor.
//
// Threads. The flow thread (or whichever thread builds and tears down the
// flow) calls everything: the port handlers, Reset, the connection changes
// and the destructor. One reader thread per started command waits for the
// command's output and delivers its lines; the receivers run on it, so
// whatever they call back into the module (a new command, a string for the
// command, a connection change) runs on the reader thread too.
//
// Locks. `lock` guards the running command: the child's id, the write end
// of its input, the wake pipe that ends the reader, the reader's handle and
// the list of retired readers; it is never held across a delivery or a
// join. `deliveryLock` keeps the output's connections still while a line is
// delivered; it is recursive because a receiver may change the connections
// from within the delivery. A change of connections therefore returns only
// once no delivery is under way, which is what lets the manager take a flow
// apart while the reader still runs.
//
// Stopping. kill_command raises `currentSession`, so a reader that outlives
// its command sends nothing more and a write waiting for the command gives
// up; closes the wake pipe, which ends the reader's wait; and joins the
// reader, except when it runs on that reader (a receiver stopped the
// command): that thread is retired and joined by the next stop or by the
// destructor, whichever thread runs them. Then it ends the command with
// everything the command started, which share its process group, so that
// nothing of it outlives the module or holds the flow's standard error.
//
// Writes wait for a command that reads slowly, however long it takes,
// until a signal aborts the run: from then on a command that has taken
// nothing for a while gets nothing more, with one line, so that the flow
// can end. A stop that only ends the driver waits for the command.
class Pashtin : public Corvane {
public:
    explicit Pashtin(std::string& instanceName);
    // Stops the command and waits for every reader thread.
    ~Pashtin() override;

    void Init() override;
    // Stops a running command, then starts the current one.
    void Reset() override;
    // Change the output's connections between two delivered lines.
    void AddReceiver(int output, Corvane* receiver, int input) override;
    void RemoveReceiver(int output, Corvane* receiver, int input) override;

    // Stores the command (a std::string) and restarts.
    void setCommand(void* value);
    // Writes the string (a std::string) and a line feed to the running
    // command; dropped while none runs. Blocks while the command's input
    // pipe is full, until the command is stopped or, once a signal has
    // aborted the run, the command has read nothing for a second.
    void sendString(void* value);
    // Stops the reader, closes the command's input, ends the command and
    // reaps it. Idle afterwards.
    void kill_command();

    // Reader thread entry: delivers the lines of `fromChild` while
    // `session` is current and `wake` stays open. Owns both from its start
    // and closes them at its end.
    static void readThread(Pashtin* module, int fromChild, int wake, unsigned int session);
    void readpipe(int fromChild, int wake, unsigned int session);

    std::string command;
    // Write end of the command's input pipe; empty when no command runs.
    vorn::Descriptor toChild;
    vorn::DeliveryThread reader;
    int pid;
    // Closing this write end wakes the reader and ends it.
    vorn::Descriptor wakeReader;

private:
    void start();
    // Starts the command on these pipe ends; its process id, or -1.
    int spawn(std::vector<std::string>& words, int input, int output);
    void deliver(std::string& line);
    // Joins `thread`, or keeps it for later when it is the calling thread.
    void finishReader(vorn::DeliveryThread thread);
    // Joins the kept reader threads other than the calling one.
    void joinRetired();
    // Ends the command and what it started, and reaps it.
    void endCommand(int child);

    std::mutex lock;
    std::recursive_mutex deliveryLock;
    // Raised by every stop, so a reader that outlives its command sends
    // nothing more and a write to it gives up.
    std::atomic<unsigned int> currentSession;
    // The session that the running command was started in.
    unsigned int commandSession;
    // Set when a write gave up on the running command after the run was
    // stopped; what is sent to it later is dropped.
    bool inputAbandoned;
    // Readers that stopped their own command from a delivery; they end at
    // their next wait and are joined later.
    std::vector<vorn::DeliveryThread> retired;
};

namespace {

// The longest piece of a line that is sent at once: the reader cuts a
// longer line into pieces of this size, only the last with its line feed.
const size_t kLongestPiece = 9999;
// How long a write waits for room in the pipe before it looks again whether
// it should give up, and how long the command may go without reading once
// a signal has aborted the run.
const int kWaitSliceMillis = 100;
const std::chrono::milliseconds kStopGrace(1000);

using Clock = std::chrono::steady_clock;

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// Pipe ends lie above the standard descriptors, so that moving them to 0
// and 1 in the child can never clobber each other.
bool openPipe(vorn::Pipe& pipe) { return vorn::openPipe(pipe, vorn::PipeEnds::aboveStandard); }

enum class WriteEnd { written, failed, abandoned };

// Writes all of `text` to the non-blocking `fd`, in as many pieces as the
// pipe takes, waiting while it is full. Gives up (failed) when the command
// has closed its input or `commandEnding` says so, and (abandoned) when a
// signal has aborted the run and the command has taken nothing for
// kStopGrace.
WriteEnd writeWaiting(int fd, const std::string& text, const std::function<bool()>& commandEnding) {
    const char* next = text.data();
    size_t left = text.size();
    Clock::time_point lastTaken = Clock::now();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<size_t>(written);
            lastTaken = Clock::now();
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written == 0 || errno != EAGAIN || commandEnding()) return WriteEnd::failed;
        if (vorn::runStopRequested() && Clock::now() - lastTaken >= kStopGrace) return WriteEnd::abandoned;
        pollfd room = {fd, POLLOUT, 0};
        poll(&room, 1, kWaitSliceMillis);
    }
    return WriteEnd::written;
}

// writeWaiting without SIGPIPE: a command that has gone away must not end
// the process, so the signal is held back on this thread and a SIGPIPE
// that the write raised is taken.
WriteEnd writeToCommand(int fd, const std::string& text, const std::function<bool()>& commandEnding) {
    sigset_t pipeOnly, previous, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pending);
    bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    WriteEnd end = writeWaiting(fd, text, commandEnding);
    if (end == WriteEnd::failed && errno == EPIPE && !pendingBefore) {
        const timespec noWait = {0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return end;
}

}  // namespace

Pashtin::Pashtin(std::string& instanceName)
    : Corvane(nullptr, "NoName"),
      pid(-1),
      currentSession(0),
      commandSession(0),
      inputAbandoned(false) {
    name = instanceName;
    description = "Runs a command and pipes strings from and to it";
    inputs.push_back(Corvane::Input("command", CORVANE_HANDLER(&Pashtin::setCommand), vorn_string,
                                    "The system command to be called"));
    inputs.push_back(Corvane::Input("string", CORVANE_HANDLER(&Pashtin::sendString), vorn_string,
                                    "String to be forwarded to the command"));
    outputs.push_back(Corvane::Output("string", vorn_string, "String output of the command"));
    vorn::say(name + " instantiated");
}

Pashtin::~Pashtin() {
    kill_command();
    joinRetired();
    vorn::say(name + " deleted");
}

void Pashtin::Init() { vorn::say(name + " initialized."); }

void Pashtin::Reset() {
    kill_command();
    vorn::say(name + ": Runnnning command \"" + command + "\"");
    start();
}

void Pashtin::AddReceiver(int output, Corvane* receiver, int input) {
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    Corvane::AddReceiver(output, receiver, input);
}

void Pashtin::RemoveReceiver(int output, Corvane* receiver, int input) {
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    Corvane::RemoveReceiver(output, receiver, input);
}

void Pashtin::setCommand(void* value) {
    if (value == nullptr) return;
    command = *static_cast<std::string*>(value);
    Reset();
}

void Pashtin::sendString(void* value) {
    std::string text = value != nullptr ? *static_cast<std::string*>(value) : std::string();
    text += '\n';
    std::lock_guard<std::mutex> guard(lock);
    if (pid == -1 || inputAbandoned) return;
    const unsigned int session = commandSession;
    // Write errors (a command that has closed its input) are not reported.
    WriteEnd end = writeToCommand(toChild.get(), text, [this, session] { return currentSession != session; });
    if (end != WriteEnd::abandoned) return;
    inputAbandoned = true;
    std::cerr << name + ": The run was stopped and command \"" + command +
                     "\" does not read its input: what is left for it is dropped\n"
              << std::flush;
}

void Pashtin::start() {
    std::vector<std::string> words = splitWords(command);
    if (words.empty()) return;
    vorn::Pipe input, output, wake;
    // The module's end of the command's input does not block: the writer
    // waits for room itself, so that it can give up.
    if (!openPipe(input) || !openPipe(output) || !openPipe(wake) || !vorn::setNonBlocking(input.writeEnd)) {
        vorn::say(name + ": Warning: Could not redirect output for command " + command);
        return;
    }
    // The child holds its own copies of these two ends; with the module's
    // closed, the end of its output reaches the reader and writes to a
    // command that has ended fail instead of filling the pipe for ever.
    int child = spawn(words, input.readEnd.get(), output.writeEnd.get());
    input.readEnd.reset();
    output.writeEnd.reset();
    if (child < 0) return;
    std::lock_guard<std::mutex> guard(lock);
    pid = child;
    toChild = std::move(input.writeEnd);
    wakeReader = std::move(wake.writeEnd);
    commandSession = currentSession.load();
    inputAbandoned = false;
    const int fromChild = output.readEnd.get(), wakeEnd = wake.readEnd.get();
    const unsigned int session = commandSession;
    if (reader.start([this, fromChild, wakeEnd, session] { readThread(this, fromChild, wakeEnd, session); }) != 0) {
        vorn::say(name + ": Warning: Could not redirect output for command " + command);
        return;
    }
    // The reader owns these two ends now.
    output.readEnd.release();
    wake.readEnd.release();
}

int Pashtin::spawn(std::vector<std::string>& words, int input, int output) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = -1;
    int error = vorn::spawnChild(child, argv[0], argv.data(), input, output);
    if (error == EAGAIN || error == ENOMEM) {
        vorn::say(name + ": Could not fork(): " + std::strerror(error));
        return -1;
    }
    if (error != 0) {
        std::cerr << name + "[Child]: Could not start process \"" + words[0] + "\". " + std::strerror(error) + "\n"
                  << std::flush;
        return -1;
    }
    return child;
}

void Pashtin::readThread(Pashtin* module, int fromChild, int wake, unsigned int session) {
    // Closed when the reader ends, however it ends.
    vorn::Descriptor ownedOutput(fromChild), ownedWake(wake);
    module->readpipe(fromChild, wake, session);
}

void Pashtin::readpipe(int fromChild, int wake, unsigned int session) {
    pollfd waiting[2] = {{fromChild, POLLIN, 0}, {wake, POLLIN, 0}};
    std::string line;
    char chunk[4096];
    bool outputEnded = false;
    while (currentSession == session) {
        if (poll(waiting, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waiting[1].revents != 0) break;
        ssize_t count = read(fromChild, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            outputEnded = true;
            break;
        }
        for (ssize_t i = 0; i < count; ++i) {
            line += chunk[i];
            if (chunk[i] != '\n' && line.size() < kLongestPiece) continue;
            if (currentSession != session) break;
            deliver(line);
            line.clear();
        }
    }
    // The last line of a command's output may lack its line feed.
    if (outputEnded && !line.empty() && currentSession == session) deliver(line);
}

void Pashtin::deliver(std::string& line) {
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    SendOutput(0, &line);
}

void Pashtin::kill_command() {
    int child;
    vorn::Descriptor input, wake;
    vorn::DeliveryThread stopping;
    // Raised before the lock is taken: a write waiting for the command
    // holds the lock, and gives up when it sees this.
    ++currentSession;
    {
        std::lock_guard<std::mutex> guard(lock);
        child = pid;
        input = std::move(toChild);
        wake = std::move(wakeReader);
        pid = -1;
        stopping = std::move(reader);
    }
    wake.reset();
    finishReader(std::move(stopping));
    joinRetired();
    input.reset();
    if (child > 0) endCommand(child);
}

void Pashtin::finishReader(vorn::DeliveryThread thread) {
    if (!thread.joinable()) return;
    if (!thread.isCurrent()) {
        thread.join();
        return;
    }
    std::lock_guard<std::mutex> guard(lock);
    retired.push_back(std::move(thread));
}

void Pashtin::joinRetired() {
    std::vector<vorn::DeliveryThread> ending;
    {
        std::lock_guard<std::mutex> guard(lock);
        for (size_t i = 0; i < retired.size();) {
            if (retired[i].isCurrent()) {
                ++i;
                continue;
            }
            ending.push_back(std::move(retired[i]));
            retired.erase(retired.begin() + static_cast<long>(i));
        }
    }
    for (vorn::DeliveryThread& thread : ending) thread.join();
}

// The child is reaped here and nowhere else, so its id cannot be reused
// by another process while the module may still signal it.
void Pashtin::endCommand(int child) {
    if (!vorn::endChild(child)) vorn::say(name + ": Could not kill child process with ID " + vorn::toText(child));
}

CORVANE_MODULE(Pashtin)
