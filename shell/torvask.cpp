// torvask: runs a flow description file from the command line.
//
//   torvask [-ti] [-a <AIDA system>] <filename>
//
// Without -t the flow runs on the main thread (and, with -i, the plotter
// interaction follows the run). With -t a second thread runs the flow while
// the main thread lets the user work with the plotter; ending that stops
// the flow as its driver's Stop does: the item under way finishes, a wait
// for a child or a file included.
//
// SIGINT, SIGTERM and SIGHUP are taken by one thread of their own, and so is
// a SIGPIPE that says the reader of standard output or error has gone (as
// under `torvask f | head`). The first aborts the run: besides the driver's
// Stop, modules give up what waits on the world outside (a child's end, a
// FIFO's writer, a child that does not read). The manager and its modules
// are deleted, and the process then ends by that same signal. A second one
// cuts the children's grace short: their groups are killed at once, and the
// teardown goes on. A third ends the process at once, after the children
// (a teardown may be stuck on a standard output that nobody reads). A
// SIGHUP after a SIGHUP is the same hangup: the shell passes the
// terminal's on, and the system sends it again to the foreground job.
//
// Children lead process groups of their own, which the terminal's job
// signals do not reach, so the same thread passes them on: SIGQUIT ends
// the children's groups (by SIGTERM, as any ending of a child) and then
// the process by SIGQUIT; SIGTSTP stops their groups and then the process;
// SIGCONT continues them. A signal inherited as ignored stays ignored.

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "ChildGroups.h"
#include "DeliveryThread.h"
#include "Mesgrave.h"
#include "RunStop.h"

// The flow thread's entry: runs the manager's driver to its end.
void* run_manager(void* manager) {
    static_cast<Mesgrave*>(manager)->Start();
    return nullptr;
}

namespace {

const char kUsage[] = "Usage:\ntorvask [-ti] [-a <AIDA system>] <filename>";

// How often a run that is being stopped is asked again.
const useconds_t kStopPollMicroseconds = 1000;

// The signals that end the run whenever they come. SIGPIPE ends it only
// when it means that standard output or error has lost its reader.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// The job signals that the children's groups get as well.
const int kJobSignals[] = {SIGQUIT, SIGTSTP, SIGCONT};

struct Settings {
    std::string flowFile;
    std::string aidaSystem = "Castrine";
    bool threadMode = false;
    bool interactAfterRun = false;
};

// Ends the process by `sig` as if it had never been handled.
[[noreturn]] void endBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

// Blocks the calling thread for good; another thread ends the process.
[[noreturn]] void waitForTheEnd() {
    for (;;) pause();
}

bool inheritedAsIgnored(int sig) {
    struct sigaction current;
    return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Whether `fd` is a pipe or socket whose reader has gone, so that every
// write to it fails. Async-signal-safe.
bool readerGone(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return false;
    pollfd end = {fd, POLLOUT, 0};
    return poll(&end, 1, 0) == 1 && (end.revents & (POLLERR | POLLHUP)) != 0;
}

// Who ends the run and deletes the manager: the main thread, unless a
// signal came while the main thread waits in a plotter interaction that
// may never return; then the thread that the signal started does.
enum class Teardown { Open, ByMain, BySignal };

// The run as the main thread, the flow thread, the signal thread and the
// thread that a signal starts to stop the run see it. That one calls the
// manager's Stop() only while the manager is published and not yet being
// deleted, under the lock, so two threads never stop the driver at once
// and never one that is gone. Every operation says which thread may call
// it.
class RunControl {
public:
    // Main thread, before any other thread exists: blocks the ending and
    // the job signals in this thread and so in every thread made later,
    // starts the thread that waits for them, and installs the handler that
    // judges a SIGPIPE on the thread that raised it. A signal that the
    // process inherited as ignored (a background job's SIGINT and SIGQUIT,
    // nohup's SIGHUP) stays ignored.
    void watchSignals();
    // In a SIGPIPE handler, on any thread but the signal thread: passes
    // the signal on to the signal thread when it ends the run. Raised by a
    // write, it does so only when standard output or error has lost its
    // reader, and never once the run is being ended: writes to a pipe whose
    // reader left (a child, a FIFO) just fail, and so do the teardown's
    // lines. Sent from outside, it counts as SIGTERM does. Calls
    // async-signal-safe functions only.
    void notePipeSignal(const siginfo_t& info);
    // Main thread: the manager is built and the run may begin. False when
    // a signal came first: then nothing is run.
    bool publish(Mesgrave* manager);
    // The thread that ran the driver, once Start() has returned.
    void endRun();
    bool runHasEnded();
    // Main thread, around a plotter interaction. begin is false when a
    // signal came first (skip the interaction). Between the two the main
    // thread must not touch the manager: the signal thread may delete it.
    // end never returns when the signal thread has taken the run's end over.
    bool beginInteraction();
    void endInteraction();
    // Main thread: takes the end of the run over; never returns when the
    // signal thread has it. Calling it again changes nothing.
    void beginTeardown();
    // Main thread, once the manager is deleted: ends the process by the
    // signal caught, if any, else returns.
    void finish();

private:
    static void* waitForSignals(void* control);
    // Main thread, with SIGPIPE blocked: installs the SIGPIPE handler, then
    // unblocks SIGPIPE on this thread and so on every thread made later.
    void catchPipeSignals();
    // Signal thread: does what `sig` asks for, and returns unless that ends
    // the process.
    void takeSignal(int sig);
    // Signal thread: the first aborts the run, or ends the process at once
    // when the main thread has finished already; the second cuts the
    // children's grace; the third ends the process. A SIGHUP after a SIGHUP
    // does not count.
    void takeEndingSignal(int sig);
    // Signal thread: stops the children's groups, then the process, until
    // a SIGCONT continues it.
    void stopWithTheChildren();
    // Signal thread: has the run stopped on a thread of its own, so that
    // signals are taken meanwhile; does it here when no thread can start.
    void stopInTheBackground();
    static void* stopRunThread(void* control);
    // Stops the run until the main thread takes its end over, or takes it
    // over itself (and never returns) when the main thread cannot.
    void stopRun();
    void endRunHere(Mesgrave& manager);

    std::mutex lock;
    // The signals taken by the signal thread: those of kEndingSignals and
    // kJobSignals and SIGPIPE that are not ignored, and SIGCONT. Set before
    // the signal thread starts, read-only afterwards.
    sigset_t awaited;
    pthread_t signalThread;
    // Set once the first signal is noted; read by signal handlers.
    std::atomic<bool> ending{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");
    Mesgrave* manager = nullptr;
    bool runEnded = false;
    bool interacting = false;
    bool finished = false;
    Teardown teardown = Teardown::Open;
    // The first ending signal, and how many have counted.
    int caught = 0;
    int endingSignals = 0;
    bool hungUp = false;
};

RunControl control;

// Stops the driver, at least once after its run has ended (a module that
// keeps its running flag after Start() is stopped before it is deleted),
// and returns once the run has ended. Any thread that may stop the driver.
void stopUntilRunEnded(Mesgrave& manager) {
    bool ended;
    do {
        ended = control.runHasEnded();
        manager.Stop();
        if (!ended) usleep(kStopPollMicroseconds);
    } while (!ended);
}

void RunControl::watchSignals() {
    sigemptyset(&awaited);
    for (int sig : kEndingSignals)
        if (!inheritedAsIgnored(sig)) sigaddset(&awaited, sig);
    // SIGCONT continues the process whatever its action, so the children
    // are continued with it in any case.
    for (int sig : kJobSignals)
        if (sig == SIGCONT || !inheritedAsIgnored(sig)) sigaddset(&awaited, sig);
    const bool watchPipe = !inheritedAsIgnored(SIGPIPE);
    if (watchPipe) sigaddset(&awaited, SIGPIPE);
    // The signal thread is made with all of them blocked and keeps them
    // blocked for good: it takes them by sigwait only.
    pthread_sigmask(SIG_BLOCK, &awaited, nullptr);
    if (pthread_create(&signalThread, nullptr, waitForSignals, this) != 0) {
        pthread_sigmask(SIG_UNBLOCK, &awaited, nullptr);
        std::cerr << "torvask: could not start the signal thread; a signal ends the run at once" << std::endl;
        return;
    }
    pthread_detach(signalThread);
    if (watchPipe) catchPipeSignals();
}

void onPipeSignal(int, siginfo_t* info, void*) {
    const int saved = errno;
    control.notePipeSignal(*info);
    errno = saved;
}

void RunControl::catchPipeSignals() {
    struct sigaction pipeAction = {};
    pipeAction.sa_sigaction = onPipeSignal;
    pipeAction.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&pipeAction.sa_mask);
    sigaction(SIGPIPE, &pipeAction, nullptr);
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
}

// A write raises SIGPIPE on the writing thread as if the process had sent
// it to itself (SI_USER from its own id); anything else came from outside.
void RunControl::notePipeSignal(const siginfo_t& info) {
    const bool raisedByWrite = info.si_code == SI_USER && info.si_pid == getpid();
    if (!raisedByWrite) {
        pthread_kill(signalThread, SIGPIPE);
    } else if (!ending && (readerGone(STDOUT_FILENO) || readerGone(STDERR_FILENO))) {
        pthread_kill(signalThread, SIGPIPE);
    }
}

void* RunControl::waitForSignals(void* self) {
    RunControl* control = static_cast<RunControl*>(self);
    for (;;) {
        int sig = 0;
        if (sigwait(&control->awaited, &sig) == 0) control->takeSignal(sig);
    }
}

void RunControl::takeSignal(int sig) {
    switch (sig) {
        case SIGCONT:
            vorn::signalChildGroups(SIGCONT);
            break;
        case SIGTSTP:
            stopWithTheChildren();
            break;
        case SIGQUIT:
            // Ended as every child is: a quit dumps no child's core.
            vorn::endEveryChildGroup(SIGTERM, vorn::kChildGrace);
            endBySignal(SIGQUIT);
        default:
            takeEndingSignal(sig);
    }
}

void RunControl::takeEndingSignal(int sig) {
    ending = true;
    int counted;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (sig == SIGHUP && hungUp) return;
        hungUp = hungUp || sig == SIGHUP;
        counted = ++endingSignals;
        if (counted == 1) caught = sig;
        if (counted == 1 && finished) endBySignal(sig);
    }
    // Only once the signal is noted: the abort ends waits at once, and the
    // run may then end before finish() would otherwise know of the signal.
    vorn::requestRunStop();
    if (counted == 1) {
        stopInTheBackground();
    } else if (counted == 2) {
        vorn::cutChildGraces();
    } else {
        vorn::endEveryChildGroup(SIGKILL, vorn::kChildGrace);
        endBySignal(sig);
    }
}

// SIGTSTP at its default action stops every thread once it is delivered to
// this one. The system drops it when the process's group is orphaned (no
// shell is left to continue it); then no SIGCONT is pending after it, and
// the children go on as well.
void RunControl::stopWithTheChildren() {
    vorn::signalChildGroups(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    sigset_t pending;
    if (sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT)) vorn::signalChildGroups(SIGCONT);
}

void RunControl::stopInTheBackground() {
    pthread_t stopper;
    if (vorn::startThread(stopper, stopRunThread, this) == 0) {
        pthread_detach(stopper);
        return;
    }
    stopRun();
}

void* RunControl::stopRunThread(void* self) {
    static_cast<RunControl*>(self)->stopRun();
    return nullptr;
}

void RunControl::stopRun() {
    Mesgrave* running = nullptr;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (teardown == Teardown::ByMain) return;
            if (interacting && manager != nullptr) {
                teardown = Teardown::BySignal;
                running = manager;
                break;
            }
            if (manager != nullptr && !runEnded) manager->Stop();
        }
        usleep(kStopPollMicroseconds);
    }
    endRunHere(*running);
}

// The main thread waits in an interaction: the run is ended here as the
// main thread would, then the process ends by the signal.
void RunControl::endRunHere(Mesgrave& running) {
    stopUntilRunEnded(running);
    delete &running;
    endBySignal(caught);
}

bool RunControl::publish(Mesgrave* running) {
    std::lock_guard<std::mutex> guard(lock);
    if (caught != 0) {
        runEnded = true;
        return false;
    }
    manager = running;
    return true;
}

void RunControl::endRun() {
    std::lock_guard<std::mutex> guard(lock);
    runEnded = true;
}

bool RunControl::runHasEnded() {
    std::lock_guard<std::mutex> guard(lock);
    return runEnded;
}

bool RunControl::beginInteraction() {
    std::lock_guard<std::mutex> guard(lock);
    if (caught != 0) return false;
    interacting = true;
    return true;
}

void RunControl::endInteraction() {
    std::unique_lock<std::mutex> guard(lock);
    interacting = false;
    if (teardown != Teardown::BySignal) return;
    guard.unlock();
    waitForTheEnd();
}

void RunControl::beginTeardown() {
    std::unique_lock<std::mutex> guard(lock);
    if (teardown == Teardown::BySignal) {
        guard.unlock();
        waitForTheEnd();
    }
    teardown = Teardown::ByMain;
    manager = nullptr;
}

void RunControl::finish() {
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    if (caught != 0) endBySignal(caught);
}

std::string defaultFlowFile() {
    const char* base = std::getenv("ZARN_BASE");
    return base ? std::string(base) + "/Base/" + "gaussian.mivet" : "gaussian.mivet";
}

// Prints why an option is refused and the usage, for exit status 1.
int refuse(const char* why) {
    std::cerr << why << std::endl << kUsage << std::endl;
    return 1;
}

// Reads the options into `settings`; returns the exit status when the
// program must end at once, else -1.
int parseOptions(int argc, char** argv, Settings& settings) {
    int option;
    while ((option = getopt(argc, argv, "a:fpti")) != -1) {
        switch (option) {
            case 'a':
                settings.aidaSystem = optarg;
                break;
            case 't':
                settings.threadMode = true;
                break;
            case 'i':
                settings.interactAfterRun = true;
                break;
            case 'f':
                return refuse("Option '-f' obsolete.");
            case 'p':
                return refuse("Option '-p' was replaced by '-a'.");
            default:
                break;  // getopt has said what is wrong
        }
    }
    if (optind < argc) settings.flowFile = argv[optind];
    return -1;
}

void listMissingClasses(const Mesgrave& manager) {
    if (manager.notFound.empty()) return;
    std::cout << "The following classes could not be found:" << std::endl;
    for (const std::string& name : manager.notFound) std::cout << "    " << name << std::endl;
}

// Once the interaction has begun the signal thread may delete the manager,
// so the interaction is run on the AIDA system alone (the manager does not
// own it).
void interact(Mesgrave& manager) {
    AIDA::IAnalysisFactory* aida = manager.GetAIDASystem();
    if (!control.beginInteraction()) return;
    if (aida != nullptr) Mesgrave::interactPlotter(aida);
    control.endInteraction();
}

void runInForeground(Mesgrave& manager, bool interactAfterRun) {
    manager.showPlotter();
    manager.Start();
    control.endRun();
    if (interactAfterRun) interact(manager);
}

void* runFlow(void* manager) {
    run_manager(manager);
    control.endRun();
    return nullptr;
}

// Runs the flow on a second thread while the main thread interacts with the
// plotter. The interaction may end before the driver has even started (no
// AIDA system, standard input at its end), so the main thread keeps asking
// the flow to stop until the flow thread's run has ended.
void runInThread(Mesgrave& manager, bool interactAfterRun) {
    pthread_t thread;
    if (vorn::startThread(thread, runFlow, &manager) != 0) {
        std::cerr << "torvask: could not start the flow thread; running in the foreground" << std::endl;
        runInForeground(manager, interactAfterRun);
        return;
    }
    interact(manager);
    control.beginTeardown();
    stopUntilRunEnded(manager);
    pthread_join(thread, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    settings.flowFile = defaultFlowFile();
    int status = parseOptions(argc, argv, settings);
    if (status >= 0) return status;
    // A file size limit must fail the write that meets it, so that the
    // writer reports it, instead of killing the process mid-record.
    signal(SIGXFSZ, SIG_IGN);
    control.watchSignals();

    Mesgrave* manager = new Mesgrave(settings.aidaSystem);
    bool opened = manager->configureFromFile(settings.flowFile);
    listMissingClasses(*manager);
    if (control.publish(manager)) {
        if (settings.threadMode)
            runInThread(*manager, settings.interactAfterRun);
        else
            runInForeground(*manager, settings.interactAfterRun);
    }
    control.beginTeardown();
    delete manager;
    control.finish();
    return opened ? 0 : 1;
}
