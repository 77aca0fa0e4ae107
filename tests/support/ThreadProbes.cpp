/*
 * Probes for tests of threads, descriptors, sockets and processes. Instance loads a class's
 * plug-in from the build's lib folder and makes one object of it, which is destroyed with the
 * Instance. Collector is a module with one string input; it counts what arrives, optionally keeps
 * it, and wakes waiters under its mutex. The other functions count entries under /proc, find
 * processes by their stat fields, pick and connect to loopback ports, read from sockets up to a
 * deadline, and pull numbers out of output lines.
 */
#include "ThreadProbes.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "TextNumbers.h"

namespace zarntest {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Entries whose names begin with a dot are not counted, which leaves out . and ..; the result is
// -1 when the folder cannot be opened.
int entriesOf(const std::string& dir) {
    int count = 0;
    DIR* listing = opendir(dir.c_str());
    if (listing == nullptr) return -1;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') ++count;
    closedir(listing);
    return count;
}

// A deadline already past gives 0, so poll returns at once instead of getting a negative wait.
int millisLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Instance::Instance(const std::string& className, const std::string& instanceName)
    : handle(className, nullptr, nullptr, nullptr) {
    handle.SetPath(std::string(ZARN_BUILD_DIR) + "/lib/");
    handle.Load();
    // When Load gave no newObject, the constructor stops without making an object.
    if (handle.newObject == nullptr) return;
    std::string name = instanceName;
    object = handle.newObject(name);
}

Instance::~Instance() { destroy(); }

void Instance::destroy() {
    // Clearing object after the delete lets destroy run again, as the destructor does after an
    // explicit call.
    if (object != nullptr) handle.delObject(object);
    object = nullptr;
}

void Instance::set(const std::string& input, const std::string& text) {
    // SetInput gets a char pointer into this writable copy, which lives only through the call.
    std::string literal = text;
    object->SetInput(input, &literal[0]);
}

Collector::Collector() : Corvane(nullptr, "collector") {
    inputs.push_back(Input("line", CORVANE_HANDLER(&Collector::take), vorn_string, "what arrives"));
}

// Every value is counted, but it is kept only when keep is set. Waiters are notified after the
// lock is released, and onValue runs outside the lock, so it may call values or count.
void Collector::take(void* value) {
    std::string text = *static_cast<std::string*>(value);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (keep) kept.push_back(text);
        ++total;
    }
    arrived.notify_all();
    if (onValue) onValue(text);
}

std::vector<std::string> Collector::values() {
    std::lock_guard<std::mutex> guard(lock);
    return kept;
}

size_t Collector::count() {
    std::lock_guard<std::mutex> guard(lock);
    return total;
}

bool Collector::waitForCount(size_t count, double seconds) {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate also covers a count reached before the wait and spurious wakeups; the result
    // is false when total is still short at the deadline.
    return arrived.wait_until(guard, after(seconds), [&] { return total >= count; });
}

namespace {

// The processes whose /proc/<pid>/stat fields after the command name
// (state, parent, process group, ...) satisfy `wanted`, as "<pid> <state>
// <command name>".
std::vector<std::string> processesWhere(const std::function<bool(std::istringstream& fields)>& wanted) {
    std::vector<std::string> found;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return found;
    while (dirent* entry = readdir(processes)) {
        // Only the numeric entries of /proc are processes.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        // Read with plain calls: the process may end while it is read.
        int fd = open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[1024];
        ssize_t count = read(fd, buffer, sizeof buffer);
        close(fd);
        if (count <= 0) continue;
        std::string stat(buffer, static_cast<size_t>(count));
        // The command name may itself hold ')' or blanks, so the last ')' ends it; the fields
        // begin two characters later, past the blank.
        size_t open = stat.find('(');
        size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::string rest = stat.substr(close + 2);
        std::istringstream fields(rest);
        // The first character of rest is the state letter, giving for example "1234 S bash".
        if (wanted(fields))
            found.push_back(std::string(entry->d_name) + " " + rest.substr(0, 1) + " " +
                            stat.substr(open + 1, close - open - 1));
    }
    closedir(processes);
    return found;
}

}  // namespace

std::vector<std::string> childrenOf(int parent) {
    return processesWhere([parent](std::istringstream& fields) {
        std::string state;
        int ppid = 0;
        // State and parent pid are the first two fields after the name; zombies are included.
        fields >> state >> ppid;
        return ppid == parent;
    });
}

std::vector<std::string> runningInGroup(int group) {
    return processesWhere([group](std::istringstream& fields) {
        std::string state;
        int ppid = 0, pgrp = 0;
        fields >> state >> ppid >> pgrp;
        // Zombie (Z) and dead (X) processes are left out, so a group whose members have all ended
        // yields no lines.
        return pgrp == group && state != "Z" && state != "X";
    });
}

int threadCount() {
    // ThreadSanitizer starts a helper thread of its own with the first
    // thread that the process makes; making one first keeps the helper out
    // of every count that a test compares. A joined thread may stay listed
    // for a moment after the join, so the count waits until it has gone.
    static const bool settled = [] {
        pid_t made = 0;
        // The thread records its own kernel thread id, so the wait below can watch for its
        // /proc/self/task entry.
        std::thread([&made] { made = gettid(); }).join();
        const std::string listed = "/proc/self/task/" + std::to_string(made);
        Clock::time_point deadline = after(10);
        // The wait gives up after 10 s even if the entry stays.
        while (access(listed.c_str(), F_OK) == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }();
    (void)settled;
    return entriesOf("/proc/self/task");
}

// The count is polled every 2 ms until it equals expected or time runs out; the last count is
// returned, so the caller compares it itself.
int threadCountSettledAt(int expected, double seconds) {
    Clock::time_point deadline = after(seconds);
    int count = threadCount();
    while (count != expected && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        count = threadCount();
    }
    return count;
}

// The listing's own descriptor is not counted.
int descriptorCount() { return entriesOf("/proc/self/fd") - 1; }

// Port 0 lets the kernel pick a free loopback port, which getsockname reads back. The socket is
// closed before returning, so nothing holds the port afterwards; the result is -1 when bind or
// getsockname fails.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// On success, the connected descriptor goes to the caller, who closes it; when connect fails, the
// socket is closed and -1 is returned.
int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
}

std::string receive(int fd, size_t size, double seconds) {
    std::string text;
    Clock::time_point deadline = after(seconds);
    char buffer[65536];
    while (text.size() < size) {
        pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, millisLeft(deadline)) <= 0) break;
        // Never asks for more than is still missing, so the result is at most `size`; it is
        // shorter when the deadline passes or the peer closes.
        ssize_t count = recv(fd, buffer, std::min(sizeof buffer, size - text.size()), 0);
        if (count <= 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}

bool closedByPeer(int fd, double seconds) {
    Clock::time_point deadline = after(seconds);
    char buffer[4096];
    for (;;) {
        pollfd readable = {fd, POLLIN, 0};
        if (poll(&readable, 1, millisLeft(deadline)) <= 0) return false;
        ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        // Data that arrives is read and dropped; only end of stream or a reset counts as closed,
        // and a timeout or another error gives false.
        if (count == 0 || (count < 0 && errno == ECONNRESET)) return true;
        if (count < 0) return false;
    }
}

std::vector<int> numbersIn(const std::string& text, const std::string& prefix, const std::string& suffix) {
    std::vector<int> numbers;
    for (const std::string& line : splitLines(text)) {
        // The line must be longer than prefix and suffix together, so some text stands between
        // them. That text, with the suffix, goes to vorn::parseInt.
        if (line.size() <= prefix.size() + suffix.size()) continue;
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        if (line.compare(line.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        numbers.push_back(vorn::parseInt(line.substr(prefix.size()).c_str()));
    }
    return numbers;
}

}  // namespace zarntest
