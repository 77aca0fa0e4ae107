#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "AbortableWait.h"
#include "ChildSpawn.h"
#include "Corvane.h"
#include "DeliveryThread.h"
#include "Descriptor.h"
#include "FlowBuild.h"
#include "RunEnd.h"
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
// flow) calls everything: the port handlers, Reset, the connection changes,
// the end of the run and the destructor. One reader thread per started
// command waits for the command's output and delivers its lines; the
// receivers run on it, so whatever they call back into the module (a new
// command, a string for the command, a connection change) runs on the
// reader thread too.
//
// Locks. `lock` guards the running command: the child's id, the write end
// of its input, the wake pipe that ends the reader, the bell that ends
// writes, the reader's handle and the list of retired readers; it is held
// only briefly, never across a write, a delivery or a join. `writeTurn` is
// held by one writer for the whole of a string, so that strings reach the
// command whole and in order, and by whoever closes the command's input or
// its bell; it is a descriptor, so that the command's own reader can wait
// for it while it reads the command's output. `deliveryLock` keeps the
// output's connections still while a line is delivered; it is recursive
// because a receiver may change the connections from within the delivery.
// A change of connections therefore returns only once no delivery is under
// way.
//
// The flow's edges. A module made while its manager builds a flow holds its
// lines until the build is over (the command waits once its output pipe is
// full), so that no line runs along connections that are still being made.
// At the end of a run the manager has the module finish before it takes
// the flow apart: the command's input is closed, and every line it prints
// until it ends is delivered; a command that does not end is waited for
// until a signal aborts the run.
//
// Loops. A string that comes back to the command from its own reader (the
// command's output leads to its input) must not wait for the command to
// read: the command may itself wait for the reader to take its output. So
// while such a write waits, the reader goes on reading the command's output
// into its backlog, which it delivers once the write is done. A backlog that
// outgrows kLoopBacklog, or the end of the command's input at the end of the
// run, cuts the loop: what comes back is dropped, with one line.
//
// Stopping. kill_command raises `currentSession`, so a reader that outlives
// its command sends nothing more, and rings the command's bell, so a write
// waiting for the command gives up; closes the wake pipe, which ends the
// reader's wait; and joins the reader, except when it runs on that reader
// (a receiver stopped the command): that thread is retired and joined by
// the next stop or by the destructor, whichever thread runs them. Once it
// holds the write turn it closes the command's input. Then it ends the
// command with everything the command started, which share its process
// group, so that nothing of it outlives the module or holds the flow's
// standard error.
//
// Writes wait for a command that reads slowly, however long it takes,
// until a signal aborts the run: then what is left for the command is
// dropped, with one line, so that the flow can end. A stop that only ends
// the driver waits for the command. Every wait on the world outside runs
// through AbortableWait.h and ends at an abort, without slices; besides, a
// write's wait ends at the command's bell, the reader's when its owner
// closes the wake pipe.
class Pashtin : public Corvane {
public:
    explicit Pashtin(std::string& instanceName);
    // Stops the command and waits for every reader thread.
    ~Pashtin() override;

    // Holds the lines when a build of the manager is under way.
    void Init() override;
    // Stops a running command, then starts the current one.
    void Reset() override;
    // Change the output's connections between two delivered lines.
    void AddReceiver(int output, Corvane* receiver, int input) override;
    void RemoveReceiver(int output, Corvane* receiver, int input) override;

    // Stores the command (a std::string) and restarts.
    void setCommand(void* value);
    // Writes the string (a std::string) and a line feed to the running
    // command; dropped while none runs. Blocks while another string is
    // written, and while the command's input pipe is full, until the command
    // is stopped, its input is closed at the end of the run or a signal
    // aborts the run. From the module's own reader it blocks only while the
    // loop's backlog allows.
    void sendString(void* value);
    // Stops the reader, closes the command's input, ends the command and
    // reaps it. Idle afterwards.
    void kill_command();

    // What a reader has read of its command's output and not yet delivered.
    // Only its reader thread touches it.
    struct Output {
        Pashtin* module;
        unsigned int session;
        // The command as it was started, for the reader's messages.
        std::string command;
        int fd;
        std::string backlog;
        // Where the undelivered part of `backlog` begins.
        size_t begin;
        bool ended;
        // Appends what the command has printed; false at the end of its
        // output or on a read error.
        bool readMore();
        size_t undelivered() const { return backlog.size() - begin; }
    };

    // Reader thread entry: delivers the lines of `out.fd` while its
    // session is current and `wake` stays open. Owns the three descriptors
    // from its start and closes them at its end; `done`'s closing tells
    // that the reader has ended.
    static void readThread(Output out, int wake, int done);
    void readpipe(Output& out, int wake);

    std::string command;
    // Write end of the command's input pipe; empty when no command runs or
    // its input was closed at the end of the run.
    vorn::Descriptor toChild;
    vorn::DeliveryThread reader;
    int pid;
    // Closing this write end wakes the reader and ends it.
    vorn::Descriptor wakeReader;

private:
    // Takes the write turn `turn`; the command's own reader reads the
    // command's output meanwhile, and gives up (false) when that backlog grew
    // too large.
    bool takeTurn(int turn, Output* own);
    // sendString's write, with the turn.
    void writeInTurn(const std::string& text, Output* own);
    // Closes the command's input for the end of the run: a write under way
    // gives up.
    void closeInput();
    void start();
    // Starts the command on these pipe ends; its process id, or -1.
    int spawn(std::vector<std::string>& words, int input, int output);
    // Waits until the flow is built; false when the command was stopped first.
    bool waitForTheFlow(unsigned int session);
    // The manager's build is over: held lines may go.
    void releaseLines();
    // Delivers the whole lines of the backlog, and with `rest` what is left
    // of it too; false once the command was stopped.
    bool deliverBacklog(Output& out, bool rest);
    void deliver(std::string& line);
    // Drops what is sent to the running command from now on, with a line;
    // with `lock`.
    void abandonInput();
    // Says once per command that a loop through it was cut.
    void cutLoop(const Output& own);
    // The end of the run: unless it was aborted, closes the command's input
    // and waits until the command has ended and its lines are delivered;
    // then stops it.
    void finishRun();
    void awaitCommand();
    // Joins `thread`, or keeps it for later when it is the calling thread.
    void finishReader(vorn::DeliveryThread thread);
    // Joins the kept reader threads other than the calling one.
    void joinRetired();
    // Ends the command and what it started, and reaps it.
    void endCommand(int child);

    std::mutex lock;
    std::recursive_mutex deliveryLock;
    // Signalled, with `lock`, when held lines may go or the command stops.
    std::condition_variable flowBuilt;
    // Lines are held until the manager's build is over.
    bool holding;
    // Read end of the pipe whose other end the running reader holds: it
    // hangs up once the reader has ended.
    vorn::Descriptor readerDone;
    // Raised by every stop, so a reader that outlives its command sends
    // nothing more and a write to it gives up.
    std::atomic<unsigned int> currentSession;
    // The session that the running command was started in.
    unsigned int commandSession;
    // Set when a write gave up on the running command after the run was
    // stopped; what is sent to it later is dropped.
    bool inputAbandoned;
    // Set at the end of the run, before the command's input is closed: a
    // write under way gives up.
    std::atomic<bool> closingInput;
    // Rung, with `lock`, when the running command is stopped or its input is
    // closed: it ends the waits of writes to the command. It lives with the
    // command; the stop closes it once it holds the turn, so no write still
    // watches it then.
    std::unique_ptr<vorn::Bell> commandBell;
    // The write turn (see Locks): an eventfd semaphore that holds 1 while
    // the turn is free. Made by the first start, kept until the module is
    // gone, so that a thread may wait for it without `lock`.
    vorn::Descriptor writeTurn;
    // Set once a loop through the running command was cut.
    std::atomic<bool> loopCut;
    // Readers that stopped their own command from a delivery; they end at
    // their next wait and are joined later.
    std::vector<vorn::DeliveryThread> retired;
};

namespace {

// The longest piece of a line that is sent at once: the reader cuts a
// longer line into pieces of this size, only the last with its line feed.
const size_t kLongestPiece = 9999;
// How much the reader reads at once.
const size_t kReadChunk = 16384;
// How much of its command's output a reader keeps undelivered while a
// string that came back from it waits to be written: more cuts the loop.
const size_t kLoopBacklog = size_t(256) << 10;
// How long the end of a run waits for the command before it says so.
const std::chrono::seconds kPatience(3);

using vorn::WaitClock;
using vorn::WaitEnd;

// The reader whose delivery runs on this thread, if any. Static TLS, as
// every plug-in's: it is unloaded at the end of a run.
__attribute__((tls_model("initial-exec"))) thread_local Pashtin::Output* readerHere = nullptr;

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

// What to watch of the command's output of `own`, the writer when it is
// the command's own reader: nothing otherwise.
pollfd ownOutput(const Pashtin::Output* own) {
    return {own != nullptr && !own->ended ? own->fd : -1, POLLIN, 0};
}

// Reads what the command of `own` printed into its backlog, once `watched`
// (from ownOutput) reported it.
void readReported(const pollfd& watched, Pashtin::Output* own) {
    if (watched.revents != 0 && !own->readMore()) own->ended = true;
}

enum class WriteOutcome { written, failed, abandoned, loopCut };

// Writes all of `text` to the non-blocking `fd`, in as many pieces as the
// pipe takes, waiting while it is full. Gives up (failed) when the command
// has closed its input or `commandEnding` says so, which it looks at again
// when `bell` rings, and (abandoned) when a signal has aborted the run.
// With `own`, the writer is the command's own reader: it reads the
// command's output while it waits, and gives up (loopCut) when that
// outgrows kLoopBacklog.
WriteOutcome writeWaiting(int fd, const std::string& text, int bell, const std::function<bool()>& commandEnding,
                          Pashtin::Output* own) {
    const char* next = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, next, left);
        if (written > 0) {
            next += written;
            left -= static_cast<size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written == 0 || errno != EAGAIN || commandEnding()) return WriteOutcome::failed;
        pollfd watched[3] = {{fd, POLLOUT, 0}, {bell, POLLIN, 0}, ownOutput(own)};
        if (vorn::waitForDescriptors(watched, 3) == WaitEnd::aborted) return WriteOutcome::abandoned;
        readReported(watched[2], own);
        if (own != nullptr && own->undelivered() > kLoopBacklog) return WriteOutcome::loopCut;
    }
    return WriteOutcome::written;
}

// A write turn, free.
vorn::Descriptor openTurn() {
    vorn::Descriptor turn(eventfd(1, EFD_SEMAPHORE | EFD_NONBLOCK | EFD_CLOEXEC));
    if (turn) vorn::keepAboveStandard(turn);
    return turn;
}

bool tryTakeTurn(int turn) {
    uint64_t taken;
    ssize_t count;
    while ((count = read(turn, &taken, sizeof taken)) < 0 && errno == EINTR) {
    }
    return count == sizeof taken;
}

// Waits for the turn however long it takes: every holder gives it back
// soon once its command's bell rings or the run is aborted.
void waitForTurn(int turn) {
    while (!tryTakeTurn(turn)) {
        pollfd free = {turn, POLLIN, 0};
        poll(&free, 1, -1);
    }
}

void giveBackTurn(int turn) {
    const uint64_t one = 1;
    while (write(turn, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// writeWaiting without SIGPIPE: a command that has gone away must not end
// the process, so the signal is held back on this thread and a SIGPIPE
// that the write raised is taken.
WriteOutcome writeToCommand(int fd, const std::string& text, int bell, const std::function<bool()>& commandEnding,
                            Pashtin::Output* own) {
    sigset_t pipeOnly, previous, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
    sigpending(&pending);
    bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    WriteOutcome end = writeWaiting(fd, text, bell, commandEnding, own);
    if (end == WriteOutcome::failed && errno == EPIPE && !pendingBefore) {
        const timespec noWait = {0, 0};
        while (sigtimedwait(&pipeOnly, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return end;
}

}  // namespace

bool Pashtin::Output::readMore() {
    const size_t before = backlog.size();
    backlog.resize(before + kReadChunk);
    ssize_t count;
    while ((count = read(fd, &backlog[before], kReadChunk)) < 0 && errno == EINTR) {
    }
    backlog.resize(before + static_cast<size_t>(count > 0 ? count : 0));
    return count > 0;
}

Pashtin::Pashtin(std::string& instanceName)
    : Corvane(nullptr, "NoName"),
      pid(-1),
      holding(false),
      currentSession(0),
      commandSession(0),
      inputAbandoned(false),
      closingInput(false),
      loopCut(false) {
    name = instanceName;
    description = "Runs a command and pipes strings from and to it";
    inputs.push_back(Corvane::Input("command", CORVANE_HANDLER(&Pashtin::setCommand), vorn_string,
                                    "The system command to be called"));
    inputs.push_back(Corvane::Input("string", CORVANE_HANDLER(&Pashtin::sendString), vorn_string,
                                    "String to be forwarded to the command"));
    outputs.push_back(Corvane::Output("string", vorn_string, "String output of the command"));
    vorn::addRunEndWork(this, [this] { finishRun(); });
    vorn::say(name + " instantiated");
}

Pashtin::~Pashtin() {
    vorn::dropRunEndWork(this);
    vorn::forgetWhenBuilt(this);
    kill_command();
    joinRetired();
    vorn::say(name + " deleted");
}

void Pashtin::Init() {
    const bool hold = vorn::whenBuilt(GetManager(), this, [this] { releaseLines(); });
    {
        std::lock_guard<std::mutex> guard(lock);
        holding = hold;
    }
    vorn::say(name + " initialized.");
}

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
    Output* own = readerHere != nullptr && readerHere->module == this ? readerHere : nullptr;
    int turn;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (pid == -1) return;
        turn = writeTurn.get();
    }
    if (!takeTurn(turn, own)) {
        cutLoop(*own);
        return;
    }
    writeInTurn(text, own);
    giveBackTurn(turn);
}

bool Pashtin::takeTurn(int turn, Output* own) {
    while (!tryTakeTurn(turn)) {
        if (own == nullptr) {
            waitForTurn(turn);
            break;
        }
        if (own->undelivered() > kLoopBacklog) return false;
        pollfd watched[2] = {{turn, POLLIN, 0}, ownOutput(own)};
        // After an abort the writer that holds the turn gives it back at once.
        if (vorn::waitForDescriptors(watched, 2) == WaitEnd::aborted) {
            waitForTurn(turn);
            break;
        }
        readReported(watched[1], own);
    }
    return true;
}

void Pashtin::writeInTurn(const std::string& text, Output* own) {
    int input, bell;
    unsigned int session;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (pid == -1 || inputAbandoned) return;
        // A reader of an earlier command writes to this one: no loop.
        if (own != nullptr && own->session != commandSession) own = nullptr;
        if (own != nullptr && loopCut) return;
        if (!toChild) {
            if (own != nullptr) cutLoop(*own);
            return;
        }
        // Both stay open while this holds the turn.
        input = toChild.get();
        bell = commandBell->descriptor();
        session = commandSession;
    }
    // Write errors (a command that has closed its input) are not reported.
    WriteOutcome end = writeToCommand(
        input, text, bell, [this, session] { return currentSession != session || closingInput; }, own);
    if (end == WriteOutcome::loopCut) cutLoop(*own);
    if (end == WriteOutcome::abandoned) {
        std::lock_guard<std::mutex> guard(lock);
        if (commandSession == session) abandonInput();
    }
}

void Pashtin::abandonInput() {
    inputAbandoned = true;
    std::cerr << name + ": The run was stopped and command \"" + command +
                     "\" does not read its input: what is left for it is dropped\n"
              << std::flush;
}

void Pashtin::cutLoop(const Output& own) {
    if (loopCut.exchange(true)) return;
    std::cerr << name + ": The loop through command \"" + own.command +
                     "\" was cut: what its output sends back to its input is dropped\n"
              << std::flush;
}

void Pashtin::start() {
    std::vector<std::string> words = splitWords(command);
    if (words.empty()) return;
    vorn::Pipe input, output, wake, done;
    std::unique_ptr<vorn::Bell> bell(new vorn::Bell);
    vorn::Descriptor turn = writeTurn ? vorn::Descriptor() : openTurn();
    // The module's end of the command's input does not block: the writer
    // waits for room itself, so that it can give up.
    if (!openPipe(input) || !openPipe(output) || !openPipe(wake) || !openPipe(done) ||
        !vorn::setNonBlocking(input.writeEnd) || !bell->valid() || (!writeTurn && !turn)) {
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
    commandBell = std::move(bell);
    if (!writeTurn) writeTurn = std::move(turn);
    wakeReader = std::move(wake.writeEnd);
    readerDone = std::move(done.readEnd);
    commandSession = currentSession.load();
    inputAbandoned = false;
    closingInput = false;
    loopCut = false;
    Output out{this, commandSession, command, output.readEnd.get(), std::string(), 0, false};
    const int wakeEnd = wake.readEnd.get(), doneEnd = done.writeEnd.get();
    if (reader.start([out, wakeEnd, doneEnd] { readThread(out, wakeEnd, doneEnd); }) != 0) {
        vorn::say(name + ": Warning: Could not redirect output for command " + command);
        return;
    }
    // The reader owns these three ends now.
    output.readEnd.release();
    wake.readEnd.release();
    done.writeEnd.release();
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

void Pashtin::readThread(Output out, int wake, int done) {
    // Closed when the reader ends, however it ends; `done` last.
    vorn::Descriptor ownedDone(done), ownedOutput(out.fd), ownedWake(wake);
    readerHere = &out;
    out.module->readpipe(out, wake);
    readerHere = nullptr;
}

void Pashtin::readpipe(Output& out, int wake) {
    if (!waitForTheFlow(out.session)) return;
    while (deliverBacklog(out, false) && !out.ended) {
        pollfd watched[2] = {{out.fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // After an abort what the command prints is dropped.
        if (vorn::waitForDescriptors(watched, 2) == WaitEnd::aborted || watched[1].revents != 0) return;
        if (!out.readMore()) out.ended = true;
    }
    // The last line of a command's output may lack its line feed.
    if (out.ended) deliverBacklog(out, true);
}

bool Pashtin::waitForTheFlow(unsigned int session) {
    std::unique_lock<std::mutex> guard(lock);
    flowBuilt.wait(guard, [this, session] { return !holding || currentSession != session; });
    return currentSession == session;
}

void Pashtin::releaseLines() {
    {
        std::lock_guard<std::mutex> guard(lock);
        holding = false;
    }
    flowBuilt.notify_all();
}

bool Pashtin::deliverBacklog(Output& out, bool rest) {
    // A delivery may append to the backlog (a string that came back to the
    // command), never take from it: positions stay valid.
    for (;;) {
        if (currentSession != out.session) return false;
        const size_t left = out.undelivered();
        const size_t feed = out.backlog.find('\n', out.begin);
        size_t length;
        if (feed != std::string::npos && feed - out.begin < kLongestPiece)
            length = feed - out.begin + 1;
        else if (left >= kLongestPiece)
            length = kLongestPiece;
        else if (rest && left > 0)
            length = left;
        else
            break;
        std::string line = out.backlog.substr(out.begin, length);
        out.begin += length;
        deliver(line);
    }
    out.backlog.erase(0, out.begin);
    out.begin = 0;
    return true;
}

void Pashtin::deliver(std::string& line) {
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    SendOutput(0, &line);
}

void Pashtin::finishRun() {
    if (!vorn::runStopRequested()) awaitCommand();
    kill_command();
}

void Pashtin::awaitCommand() {
    const WaitClock::time_point patience = WaitClock::now() + kPatience;
    bool told = false;
    // Waits through `wait`, given a deadline, and says once, after
    // kPatience, that the run waits for the command; false at an abort.
    const auto patiently = [&](const std::function<WaitEnd(WaitClock::time_point)>& wait) {
        WaitEnd end;
        while ((end = wait(told ? vorn::kNoDeadline : patience)) == WaitEnd::timedOut) {
            told = true;
            std::cerr << name + ": The run has ended; waiting for command \"" + command +
                             "\" to end (Ctrl-C ends it)\n"
                      << std::flush;
        }
        return end != WaitEnd::aborted;
    };
    for (;;) {
        // Again after every wait: a receiver may have started a new command
        // meanwhile.
        closeInput();
        int child;
        vorn::Descriptor done;
        {
            std::lock_guard<std::mutex> guard(lock);
            child = pid;
            if (readerDone) done.reset(dup(readerDone.get()));
        }
        if (child <= 0) return;
        // The reader ends with the command's output; then the command itself.
        if (done && !patiently([&done](WaitClock::time_point until) {
                return vorn::waitForDescriptor(done.get(), POLLIN, until);
            }))
            return;
        if (!patiently([child](WaitClock::time_point until) { return vorn::waitForChildEnd(child, until); })) return;
        std::lock_guard<std::mutex> guard(lock);
        if (pid == child) return;
    }
}

void Pashtin::closeInput() {
    closingInput = true;
    int turn;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!toChild) return;
        commandBell->ring();
        turn = writeTurn.get();
    }
    waitForTurn(turn);
    {
        std::lock_guard<std::mutex> guard(lock);
        toChild.reset();
    }
    giveBackTurn(turn);
}

void Pashtin::kill_command() {
    int child;
    vorn::Descriptor input, wake, done;
    std::unique_ptr<vorn::Bell> bell;
    vorn::DeliveryThread stopping;
    int turn;
    // Raised before the bell rings: a write that wakes sees it and gives up.
    ++currentSession;
    {
        std::lock_guard<std::mutex> guard(lock);
        bell = std::move(commandBell);
        if (bell) bell->ring();
        turn = writeTurn.get();
        child = pid;
        input = std::move(toChild);
        wake = std::move(wakeReader);
        done = std::move(readerDone);
        pid = -1;
        stopping = std::move(reader);
    }
    flowBuilt.notify_all();
    wake.reset();
    finishReader(std::move(stopping));
    joinRetired();
    // No write uses the input or the bell once the turn is taken.
    if (turn >= 0) {
        waitForTurn(turn);
        input.reset();
        bell.reset();
        giveBackTurn(turn);
    }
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
