/*
 * Makes per-test scratch folders under the build tree and runs programs of the build as child
 * processes whose output goes to files. makeScratchDir puts the process id in each folder name, so
 * the first call in a process can delete folders whose owner is gone; RunDirs and ScratchDir pair
 * it with removeTree. Child forks, feeds standard input from /dev/null or a pipe, sends output and
 * errors to capture files and execs with a built environment. The test polls standard output as it
 * grows, then calls wait, which reaps or kills the child and fills a ChildResult.
 */
#include "ChildProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zarntest {

namespace {

// sizeof counts the terminating NUL, hence the "- 1" wherever the prefix length is needed.
const char kScratchPrefix[] = "zarn-tk-";

// Where scratch directories go: under the build tree, so that nothing a
// test leaves behind fills /tmp.
std::string scratchBase() {
    std::string base = std::string(ZARN_BUILD_DIR) + "/test-tmp";
    // An existing folder makes mkdir fail harmlessly, so every process can call this.
    mkdir(base.c_str(), 0700);
    return base;
}

// The process id in a scratch directory's name "zarn-tk-<pid>-XXXXXX", or 0.
pid_t ownerOf(const std::string& name) {
    // "zarn-tk-4242-a1B2c3" gives 4242; "zarn-tk-x" and names without the prefix give 0.
    if (name.compare(0, sizeof kScratchPrefix - 1, kScratchPrefix) != 0) return 0;
    const char* digits = name.c_str() + sizeof kScratchPrefix - 1;
    char* end = nullptr;
    long pid = std::strtol(digits, &end, 10);
    // The digits must be followed by '-', so a name such as "zarn-tk-12x" is not taken as owned.
    return end != digits && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Removes the scratch directories of test processes that have ended
// without removing them (killed at a timeout, for example).
void removeStaleScratch(const std::string& base) {
    DIR* listing = opendir(base.c_str());
    if (!listing) return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(listing)) {
        pid_t owner = ownerOf(entry->d_name);
        // Signal 0 only probes whether the process exists. Only ESRCH, meaning no such process,
        // marks the folder stale; EPERM means a live process of another user, and its folder
        // stays.
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) stale.push_back(base + "/" + entry->d_name);
    }
    closedir(listing);
    // Removal waits until the listing is closed, so the directory is not changed while it is read.
    for (const std::string& dir : stale) removeTree(dir);
}

}  // namespace

std::string makeScratchDir() {
    // A function-local static runs the sweep once per process, on the first call only, and its
    // initialization is thread-safe.
    static const std::string base = [] {
        std::string made = scratchBase();
        removeStaleScratch(made);
        return made;
    }();
    std::string pattern = base + "/" + kScratchPrefix + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp rewrites the six X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    return buffer.data();
}

void removeTree(const std::string& dir) {
    DIR* listing = opendir(dir.c_str());
    if (listing) {
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string path = dir + "/" + name;
            struct stat info;
            // lstat does not follow links, so a link to a directory is unlinked rather than
            // descended into. A failed lstat also falls through to unlink.
            if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                removeTree(path);
            else
                unlink(path.c_str());
        }
        closedir(listing);
    }
    // rmdir runs after the contents are gone; if something could not be removed, it fails without
    // a report.
    rmdir(dir.c_str());
}

// Members are built in declaration order, so scratch exists before work and capture are derived
// from it.
RunDirs::RunDirs() : scratch(makeScratchDir()), work(scratch + "/work"), capture(scratch + "/capture") {
    if (mkdir(work.c_str(), 0700) != 0 || mkdir(capture.c_str(), 0700) != 0) {
        // A throwing constructor runs no destructor, so the scratch folder is removed here first.
        removeTree(scratch);
        throw std::runtime_error("cannot make the folders in " + scratch);
    }
}

RunDirs::~RunDirs() { removeTree(scratch); }

// `had` is kept apart from `before` because an empty PATH and no PATH differ, and current() gives
// "" for both.
CommandPath::CommandPath(const std::string& path) : had(std::getenv("PATH") != nullptr), before(current()) {
    setenv("PATH", path.c_str(), 1);
}

CommandPath::~CommandPath() {
    if (had)
        setenv("PATH", before.c_str(), 1);
    else
        unsetenv("PATH");
}

std::string CommandPath::current() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "";
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // The check comes after writing, so a file that could not be opened and a failed write both
    // throw.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    // getline drops each '\n', and a final line feed yields no empty last line: "a\n\nb\n" gives
    // "a", "" and "b".
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(dir.c_str())) {
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool waitForStalledFifo(const std::string& path, double seconds) {
    // O_NONBLOCK lets the open return at once even with no writer. Holding a reader lets the
    // writer's own open succeed and its data pile up unread.
    const vorn::Descriptor fifo(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // F_GETPIPE_SZ gives the FIFO's capacity in bytes; a failed open or query returns false.
    const int room = fifo ? fcntl(fifo.get(), F_GETPIPE_SZ) : -1;
    if (room <= 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // -1 never equals a byte count, so the first poll cannot count as stalled.
    int before = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        int held = 0;
        if (ioctl(fifo.get(), FIONREAD, &held) != 0) return false;
        // With a room of 65536, more than 32768 bytes must be held, unchanged since the poll 100
        // ms earlier.
        if (held > room / 2 && held == before) return true;
        before = held;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<std::string> childEnvironment(const std::vector<std::string>& env) {
    std::vector<std::string> result = env;
    // Each of these is added only when it is set in this process, after the caller's variables.
    const char* inherited[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "TMPDIR"};
    for (const char* name : inherited) {
        const char* value = std::getenv(name);
        if (value) result.push_back(std::string(name) + "=" + value);
    }
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> result;
    // &word[0] gives writable characters; the pointers go stale if `words` changes or is
    // destroyed.
    for (std::string& word : words) result.push_back(&word[0]);
    // execve needs the null entry to find the end of each vector.
    result.push_back(nullptr);
    return result;
}

Child::Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& workDir, const std::string& captureDir, Input input)
    : outPath(captureDir + "/stdout"), errPath(captureDir + "/stderr") {
    // argv[0] is also the file execve runs, and execve does no PATH search, so `program` must be a
    // path.
    std::vector<std::string> argWords{program};
    argWords.insert(argWords.end(), args.begin(), args.end());
    std::vector<std::string> envWords = childEnvironment(env);
    // The vectors are built before fork, so the child only calls async-signal-safe functions
    // before exec.
    std::vector<char*> argv = pointersTo(argWords);
    std::vector<char*> envp = pointersTo(envWords);

    vorn::Descriptor in, feed;
    if (input == Input::Pipe) {
        vorn::Pipe ends;
        // Every early return leaves pid at -1, so started() is false and wait returns the default
        // result.
        if (!vorn::openPipe(ends, vorn::PipeEnds::anywhere)) return;
        in = std::move(ends.readEnd);
        feed = std::move(ends.writeEnd);
    } else {
        in.reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    // Every descriptor here is close-on-exec; the copies dup2 puts on 0, 1 and 2 are not, so the
    // program keeps only those.
    vorn::Descriptor out(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    vorn::Descriptor err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!in || !out || !err) return;
    // The parent's pid is read before fork so the child can tell whether it was already orphaned
    // before the death signal was set.
    pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec. A child
        // dies with the test, so a killed test leaves no writer behind.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        if (dup2(in.get(), 0) < 0 || dup2(out.get(), 1) < 0 || dup2(err.get(), 2) < 0) _exit(126);
        // On success execve does not return. 127 means the exec failed and 126 means setup failed.
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return;
    // The parent keeps only the write end; the read end is closed when `in` goes out of scope, so
    // closing inputFd gives the child end-of-file.
    inputFd = std::move(feed);
    // A separate read-only open of the output file has its own offset, so readNewOutput follows
    // the child's writes.
    outputFd.reset(open(outPath.c_str(), O_RDONLY | O_CLOEXEC));
}

Child::~Child() {
    // Input is closed first, so a child blocked reading standard input sees end-of-file.
    closeInput();
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        reap(true);
    }
}

void Child::send(const std::string& text) {
    if (!inputFd) return;
    // A child that has gone must fail the test, not kill it.
    signal(SIGPIPE, SIG_IGN);
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(inputFd.get(), data, left);
        // A failed write, such as EPIPE after the child is gone, ends sending quietly.
        if (written <= 0) return;
        data += written;
        left -= written;
    }
}

void Child::closeInput() { inputFd.reset(); }

void Child::sendSignal(int sig) {
    if (pid > 0 && !reaped) kill(pid, sig);
}

bool Child::reap(bool block) {
    if (reaped) return true;
    // With WNOHANG, waitpid returns 0 while the child runs; only a return of pid counts as reaped.
    pid_t done = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (done == pid) reaped = true;
    return reaped;
}

void Child::readNewOutput() {
    if (!outputFd) return;
    // read returns 0 at the current end of the file while the offset stays, so the next call
    // continues where this one stopped.
    char buffer[65536];
    ssize_t count;
    while ((count = read(outputFd.get(), buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(count));
}

const std::string& Child::outputSoFar() {
    readNewOutput();
    return output;
}

bool Child::waitForOutput(const std::string& text, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Earlier output is searched once; then only the new part, with an
    // overlap for a text that straddles two reads.
    size_t from = 0;
    for (;;) {
        // The end is checked before the read, so output written just before the child exited is
        // still searched once.
        bool ended = pid <= 0 || reap(false);
        readNewOutput();
        if (output.find(text, from) != std::string::npos) return true;
        if (ended || std::chrono::steady_clock::now() >= deadline) return false;
        // With 100 bytes of output and a 10-byte text, the next search starts at 91, so a match
        // beginning in the last 9 bytes is still found.
        from = output.size() >= text.size() ? output.size() - text.size() + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

ChildResult Child::wait(double seconds) {
    ChildResult result;
    if (pid <= 0) return result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!reap(false) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // After a timeout the child is killed and reaped, so no process outlives the result.
    if (!reaped) {
        result.timedOut = true;
        kill(pid, SIGKILL);
        reap(true);
    }
    closeInput();
    // A timed-out run keeps exitStatus -1 and termSignal 0 even though the kill ended it.
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (!result.timedOut && WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    readNewOutput();
    // If the output file could not be reopened, the whole file is read once here instead.
    result.out = outputFd ? output : readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

ChildResult run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, const std::string& workDir, const std::string& captureDir,
                double seconds) {
    Child child(program, args, env, workDir, captureDir);
    return child.wait(seconds);
}

ChildResult runLimited(const std::string& limits, const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& workDir,
                       const std::string& captureDir, double seconds) {
    // In bash -c, "$0" is `program` and "$@" its arguments; && skips the program when a limit
    // fails, and exec replaces bash so the limits apply to the program itself.
    std::vector<std::string> shellArgs{"-c", limits + " && exec \"$0\" \"$@\"", program};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return run("/bin/bash", shellArgs, env, workDir, captureDir, seconds);
}

}  // namespace zarntest
