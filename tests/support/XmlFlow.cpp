#include "XmlFlow.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zarntest {

std::string stepperWithoutPause(int steps) {
    return module("Stepper", "stepper", {"steps \"" + std::to_string(steps) + "\"", "interval \"0\""});
}

std::string feed(const std::string& instance, const std::string& files) {
    return module("XmFeed", instance, {"files \"" + files + "\"", "step stepper step"});
}

std::string display(const std::string& sender) {
    return module("Display", "display", {"data " + sender, "prefix \"[\"", "suffix \"]\\n\""});
}

Listener::Listener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ADD_FAILURE() << "no listening socket";
    port = ntohs(address.sin_port);
}

Listener::~Listener() { close(fd); }

bool Listener::wasContacted() {
    int client = accept(fd, nullptr, nullptr);
    if (client < 0) return errno != EAGAIN && errno != EWOULDBLOCK;
    close(client);
    return true;
}

std::string Listener::url(const std::string& file) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + file;
}

uid_t unprivilegedUser() { return geteuid() == 0 ? 65534 : geteuid(); }

namespace {

const std::string kSetpriv = "/usr/bin/setpriv";

// The arguments that make setpriv run a program as the unprivileged user.
std::vector<std::string> asUnprivileged() {
    std::string id = std::to_string(unprivilegedUser());
    return {"--reuid=" + id, "--regid=" + id, "--clear-groups"};
}

// Where a run finds torvask and the plug-ins.
struct Programs {
    std::string torvask;
    std::string lib;
    std::string plugins;

    std::string install() const { return "ZARN_INSTALL=" + lib + ":" + plugins; }
};

Programs ofBuild() {
    std::string build = ZARN_BUILD_DIR;
    return {build + "/bin/torvask", build + "/lib", ZARN_TEST_PLUGINS};
}

// Whether the unprivileged user may run `programs`.
bool reachable(const Programs& programs, const std::string& workDir, const std::string& captureDir) {
    std::vector<std::string> probe = asUnprivileged();
    probe.insert(probe.end(), {"/usr/bin/test", "-x", programs.torvask, "-a", "-r", programs.lib + "/Mesgrave.so",
                               "-a", "-r", programs.plugins + "/XmFeed.zlk"});
    return zarntest::run(kSetpriv, probe, {}, workDir, captureDir, 30).exitStatus == 0;
}

// A copy of torvask and the plug-ins in a folder of /tmp that everyone may
// read, for a build in a folder closed to others (a private temporary
// clone). Removed when the process ends.
class OpenCopy {
public:
    OpenCopy() {
        char name[] = "/tmp/zarn-xm-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        dir = name;
        const std::string script = "cp -R \"$1/bin\" \"$1/lib\" \"$3\" && cp -R \"$2\" \"$3/plugins\" && chmod -R a+rX \"$3\"";
        copied =
            zarntest::run("/bin/sh", {"-c", script, "copy", ZARN_BUILD_DIR, ZARN_TEST_PLUGINS, dir}, {}, dir, dir, 60)
                .exitStatus == 0;
    }
    ~OpenCopy() {
        if (!dir.empty()) removeTree(dir);
    }
    OpenCopy(const OpenCopy&) = delete;
    OpenCopy& operator=(const OpenCopy&) = delete;

    Programs programs() const { return {dir + "/bin/torvask", dir + "/lib", dir + "/plugins"}; }

    bool copied = false;

private:
    std::string dir;
};

// The build's programs where the unprivileged user reaches them, else a
// copy of them; false when that user may run neither.
bool unprivilegedPrograms(const std::string& workDir, const std::string& captureDir, Programs& programs) {
    programs = ofBuild();
    if (reachable(programs, workDir, captureDir)) return true;
    static const OpenCopy copy;
    programs = copy.programs();
    return copy.copied && reachable(programs, workDir, captureDir);
}

}  // namespace

bool runUnprivileged(FlowRun& run, const std::string& flow, ChildResult& result, const std::string& limits) {
    if (geteuid() == 0 && access(kSetpriv.c_str(), X_OK) != 0) return false;
    run.write("flow.mivet", flow);
    // The other user must reach the working folder and read the flow.
    chmod(run.scratch.c_str(), 0711);
    chmod(run.path("flow.mivet").c_str(), 0644);
    Programs programs = ofBuild();
    std::vector<std::string> args = {"-a", "", "flow.mivet"};
    std::string program = programs.torvask;
    if (geteuid() == 0) {
        if (!unprivilegedPrograms(run.work, run.capture, programs)) return false;
        std::vector<std::string> asUser = asUnprivileged();
        asUser.push_back(programs.torvask);
        args.insert(args.begin(), asUser.begin(), asUser.end());
        program = kSetpriv;
    }
    std::vector<std::string> env = {programs.install()};
    result = limits.empty() ? zarntest::run(program, args, env, run.work, run.capture, 120)
                            : zarntest::runLimited(limits, program, args, env, run.work, run.capture, 120);
    expectEndedWell(result);
    return true;
}

}  // namespace zarntest
