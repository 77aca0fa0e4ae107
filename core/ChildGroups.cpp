#include "ChildGroups.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vorn {

namespace {

using Clock = std::chrono::steady_clock;

// The longest pause between two looks at groups that are ending (the
// pauses grow from 1 ms, so that a group that ends at once costs no more).
const std::chrono::milliseconds kLongestPause(20);

struct Record {
    std::mutex lock;
    // The leaders of the recorded groups.
    std::set<pid_t> leaders;
};

// Never destroyed: the thread that passes signals on may use it while the
// process exits.
Record& record() {
    static Record* kept = new Record;
    return *kept;
}

// Raised for good by cutChildGraces.
std::atomic<bool> gracesCut{false};

// The state of `leader` as waitid sees it without reaping it: false when
// it is no child of this process (any more); else `ended` says whether it
// has ended.
bool lookAtChild(pid_t leader, bool& ended) {
    siginfo_t info;
    info.si_pid = 0;
    int result;
    while ((result = waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT)) != 0 &&
           errno == EINTR) {
    }
    ended = result == 0 && info.si_pid == leader;
    return result == 0;
}

// Whether `leader` is still an unreaped child, so that its id and its
// group's belong to it. Someone may reap it between this look and a
// signal; its id is then free again only once its group is empty, and is
// reused only after the whole range of ids has gone round.
bool stillOurs(pid_t leader) {
    bool ended;
    return lookAtChild(leader, ended);
}

// Drops the groups whose leaders were reaped by their owners. Called with
// the record's lock held.
void dropReaped(std::set<pid_t>& leaders) {
    for (auto at = leaders.begin(); at != leaders.end();) at = stillOurs(*at) ? std::next(at) : leaders.erase(at);
}

// Sends `sig` to the group that `leader` leads, or to the leader alone
// when it has left its group; false when neither could be signalled.
bool signalGroup(pid_t leader, int sig) { return kill(-leader, sig) == 0 || kill(leader, sig) == 0; }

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

// Whether `leader` has ended (or was reaped) and nothing of its group runs.
bool gone(pid_t leader) {
    bool ended;
    if (lookAtChild(leader, ended) && !ended) return false;
    return !groupRuns(leader);
}

// How a wait for groups to go may end early.
enum class Wait { Whole, Cuttable };

// Waits, looking ever more slowly, until every group of `leaders` has
// gone; returns those that have not when `deadline` comes, or at once when
// the wait is cuttable and the graces are cut.
std::vector<pid_t> notGoneBy(std::vector<pid_t> leaders, Clock::time_point deadline, Wait wait) {
    std::chrono::milliseconds pause(1);
    for (;;) {
        leaders.erase(std::remove_if(leaders.begin(), leaders.end(), gone), leaders.end());
        if (leaders.empty() || Clock::now() >= deadline) return leaders;
        if (wait == Wait::Cuttable && gracesCut) return leaders;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestPause);
    }
}

// Ends the groups of `leaders` as endChildGroup says; returns how many of
// them could be signalled.
size_t endGroups(const std::vector<pid_t>& leaders, int sig, std::chrono::milliseconds grace) {
    std::vector<pid_t> signalled;
    for (pid_t leader : leaders)
        if (signalGroup(leader, sig) || signalGroup(leader, SIGKILL)) signalled.push_back(leader);
    for (pid_t leader : signalled) signalGroup(leader, SIGCONT);
    std::vector<pid_t> left = notGoneBy(signalled, Clock::now() + grace, Wait::Cuttable);
    if (left.empty()) return signalled.size();
    for (pid_t leader : left) {
        kill(-leader, SIGKILL);
        // The leader is not reaped, so its id is still its own.
        kill(leader, SIGKILL);
    }
    // A killed process ends once the system runs it again: wait for that,
    // so that nothing of the groups outlives this call.
    notGoneBy(left, Clock::now() + grace, Wait::Whole);
    return signalled.size();
}

}  // namespace

pid_t startRecordedChild(const std::function<pid_t()>& start) {
    Record& held = record();
    std::lock_guard<std::mutex> guard(held.lock);
    dropReaped(held.leaders);
    pid_t child = start();
    if (child > 0) held.leaders.insert(child);
    return child;
}

void forgetChildGroup(pid_t leader) {
    Record& held = record();
    std::lock_guard<std::mutex> guard(held.lock);
    held.leaders.erase(leader);
}

void signalChildGroups(int sig) {
    Record& held = record();
    std::lock_guard<std::mutex> guard(held.lock);
    dropReaped(held.leaders);
    for (pid_t leader : held.leaders) signalGroup(leader, sig);
}

bool endChildGroup(pid_t leader, int sig, std::chrono::milliseconds grace) {
    return endGroups({leader}, sig, grace) == 1;
}

void cutChildGraces() {
    gracesCut = true;
    Record& held = record();
    std::lock_guard<std::mutex> guard(held.lock);
    dropReaped(held.leaders);
    for (pid_t leader : held.leaders) signalGroup(leader, SIGKILL);
}

void endEveryChildGroup(int sig, std::chrono::milliseconds grace) {
    Record& held = record();
    // Never released: the process ends, and no child may start meanwhile.
    held.lock.lock();
    dropReaped(held.leaders);
    endGroups(std::vector<pid_t>(held.leaders.begin(), held.leaders.end()), sig, grace);
}

}  // namespace vorn
