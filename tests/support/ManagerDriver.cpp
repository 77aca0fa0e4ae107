/*
 * Wraps mkdir and symlink so that a failure throws std::runtime_error with the path and the errno
 * text, and runs a driver program through zarntest::run, keeping only its exit status and standard
 * output.
 */
#include "ManagerDriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zarntest {

namespace {

void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

}  // namespace

void makeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0) fail("mkdir " + path);
}

void makeLink(const std::string& target, const std::string& link) {
    if (symlink(target.c_str(), link.c_str()) != 0) fail("symlink " + link);
}

DriverResult runDriver(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& workDir) {
    ScratchDir capture;
    // The 120 is the two-minute limit in seconds; a child killed at that limit comes back with
    // exit status -1.
    ChildResult child = zarntest::run(program, args, env, workDir, capture.path(), 120);
    return DriverResult{child.exitStatus, child.out};
}

}  // namespace zarntest
