#ifndef ZARN_TESTS_SUPPORT_CHILDPROCESS_H
#define ZARN_TESTS_SUPPORT_CHILDPROCESS_H

#include <string>
#include <vector>

#include "Descriptor.h"

// Scratch directories, files and child processes for tests that run the
// programs of the build as processes.
namespace zarntest {

// A new private directory under the build tree's test-tmp, without
// trailing '/'. The first call of a process removes the directories that
// ended test processes left there.
std::string makeScratchDir();
// Removes a directory and everything below it; links are not followed.
void removeTree(const std::string& dir);

// A scratch directory that is removed with this object.
class ScratchDir {
public:
    ScratchDir() : dir(makeScratchDir()) {}
    ~ScratchDir() { removeTree(dir); }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return dir; }

private:
    std::string dir;
};

// The folders of a test that runs a child: a scratch directory holding
// "work", where the child runs, and "capture", where its standard output
// and error go. Removed with this object; test fixtures derive from it.
class RunDirs {
public:
    RunDirs();
    ~RunDirs();
    RunDirs(const RunDirs&) = delete;
    RunDirs& operator=(const RunDirs&) = delete;

    const std::string scratch;
    const std::string work;
    const std::string capture;
};

// Sets the command path (PATH) of this process, and so of the children it
// starts, to `path` while it lives; then puts back what was there.
class CommandPath {
public:
    explicit CommandPath(const std::string& path);
    ~CommandPath();
    CommandPath(const CommandPath&) = delete;
    CommandPath& operator=(const CommandPath&) = delete;

    // The command path now; "" when none is set.
    static std::string current();

private:
    bool had;
    std::string before;
};

void writeFile(const std::string& path, const std::string& text);
// The whole file, "" when it cannot be read.
std::string readFile(const std::string& path);
std::vector<std::string> splitLines(const std::string& text);
// Waits until the FIFO `path`, which nobody reads, holds more than half of
// its room and has stopped growing: its writer is stalled. False after
// `seconds`. Opens the FIFO for reading meanwhile, without reading it.
bool waitForStalledFifo(const std::string& path, double seconds);
// The names in a directory, sorted, "." and ".." left out.
std::vector<std::string> listDir(const std::string& dir);

// What a child did. `exitStatus` is -1 unless the child exited normally;
// `termSignal` is the signal that ended it, else 0.
struct ChildResult {
    int exitStatus = -1;
    int termSignal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// The variables of a child's environment: `env` ("NAME=value") plus PATH
// and the sanitizer settings of this process.
std::vector<std::string> childEnvironment(const std::vector<std::string>& env);
// The argument or environment vector of `words` for exec: a pointer to
// each and a null entry, valid while `words` lives unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& words);

// How the child's standard input is fed.
enum class Input { DevNull, Pipe };

// A child process of a test. Its standard output and error go to files,
// so a child can print as much as it likes while the test waits.
class Child {
public:
    // Starts `program` with `args` in `workDir` with exactly the variables
    // `env` ("NAME=value") plus PATH and the sanitizer settings of this
    // process. `captureDir` holds the output files.
    Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& workDir, const std::string& captureDir, Input input = Input::DevNull);
    // Kills and reaps a child that is still running.
    ~Child();

    bool started() const { return pid > 0; }
    // Writes to the child's standard input (Input::Pipe only).
    void send(const std::string& text);
    // Ends the child's standard input.
    void closeInput();
    // Sends `sig` to the child while it has not been reaped.
    void sendSignal(int sig);
    // Waits until the standard output so far holds `text`; false after
    // `seconds` or when the child ended without printing it. Each poll reads
    // only what was added since the last one.
    bool waitForOutput(const std::string& text, double seconds);
    // The standard output so far; each call reads only what was added.
    const std::string& outputSoFar();
    // Waits for the end of the child; after `seconds` it is killed and the
    // result says timedOut.
    ChildResult wait(double seconds);

    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

private:
    bool reap(bool block);
    // Appends what the child added to its standard output since the last call.
    void readNewOutput();
    int pid = -1;
    // The capture file of standard output, read as it grows.
    vorn::Descriptor outputFd;
    std::string output;
    // The write end of the child's standard input (Input::Pipe only).
    vorn::Descriptor inputFd;
    int status = 0;
    bool reaped = false;
    std::string outPath;
    std::string errPath;
};

// Starts a child with standard input from /dev/null and waits for it.
ChildResult run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env, const std::string& workDir, const std::string& captureDir,
                double seconds = 60);

// Like run, after the shell commands `limits` (for example "ulimit -f 4"),
// which a child bash sets before it becomes `program`, as a user sets them
// (bash counts `ulimit -f` in KiB).
ChildResult runLimited(const std::string& limits, const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& workDir,
                       const std::string& captureDir, double seconds = 60);

}  // namespace zarntest

#endif
