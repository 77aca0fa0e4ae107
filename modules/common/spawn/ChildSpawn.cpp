#include "ChildSpawn.h"

#include "ChildStart.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// How long a child and what it started may take to end after SIGTERM
// before they are killed, and the longest pause between two looks (the
// pauses grow from 1 ms, so that a child that ends at once costs no more).
const std::chrono::milliseconds kTermGrace(2000);
const std::chrono::milliseconds kLongestPause(20);

// Sends `sig` to the group that `child` leads, or to the child alone when it
// has left the group; false when neither could be signalled.
bool signalGroup(pid_t child, int sig) { return kill(-child, sig) == 0 || kill(child, sig) == 0; }

// Whether `child` has ended and is reaped now.
bool reapedNow(pid_t child) {
    pid_t done;
    while ((done = waitpid(child, nullptr, WNOHANG)) < 0 && errno == EINTR) {
    }
    return done != 0;
}

// Whether a process of `group` still runs. One that has ended counts as
// gone though its parent has not reaped it: the parent of an orphan may
// never do so.
bool groupRuns(pid_t group) {
    if (kill(-group, 0) != 0) return false;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return true;
    bool runs = false;
    while (dirent* entry = readdir(processes)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        char state;
        pid_t parent, processGroup;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name in parentheses may hold anything, ')' included.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        if (!(fields >> state >> parent >> processGroup) || processGroup != group) continue;
        if (state != 'Z' && state != 'X') {
            runs = true;
            break;
        }
    }
    closedir(processes);
    return runs;
}

// Waits, polling ever more slowly, until `child` is reaped (noted in
// `reaped`) and nothing of its group runs; false when `deadline` came first.
bool settled(pid_t child, bool& reaped, Clock::time_point deadline) {
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (!reaped) reaped = reapedNow(child);
        if (reaped && !groupRuns(child)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

}  // namespace

int spawnChild(pid_t& child, const char* program, char* const argv[], int input, int output) {
    return startChild(child, program, argv, input, output);
}

bool endChild(pid_t child) {
    if (!signalGroup(child, SIGTERM) && !signalGroup(child, SIGKILL)) return false;
    bool reaped = false;
    if (settled(child, reaped, Clock::now() + kTermGrace)) return true;
    kill(-child, SIGKILL);
    // A reaped child's id may be another process's by now (its group's id
    // is not while the group has members); one not reaped is still ours.
    if (!reaped) {
        kill(child, SIGKILL);
        reapChild(child);
        reaped = true;
    }
    // A killed process ends once the system runs it again: wait for that,
    // so that nothing of the group outlives this call.
    settled(child, reaped, Clock::now() + kTermGrace);
    return true;
}

}  // namespace vorn
