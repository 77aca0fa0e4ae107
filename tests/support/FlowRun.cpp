#include "FlowRun.h"

#include <chrono>
#include <thread>

namespace zarntest {

namespace {

const double kRunSeconds = 60;

std::vector<std::string> withInstall(std::vector<std::string> env) {
    env.push_back(std::string("ZARN_INSTALL=") + ZARN_BUILD_DIR + "/lib");
    return env;
}

}  // namespace

std::string module(const std::string& className, const std::string& instance,
                   std::initializer_list<std::string> inputs) {
    std::string text = className + " " + instance + "\n";
    for (const std::string& input : inputs) text += "\t" + input + "\n";
    return text + "\n";
}

std::string stepper(const std::string& steps, const std::string& interval) {
    return module("Stepper", "stepper", {"steps \"" + steps + "\"", "interval \"" + interval + "\""});
}

std::string runSection(const std::string& out) {
    size_t begin = out.find("\nStepper running: ");
    if (begin == std::string::npos) return out;
    size_t end = out.find("Stop()\n", begin);
    if (end == std::string::npos) return out;
    return out.substr(begin + 1, end + 7 - begin - 1);
}

int countLines(const std::string& text, const std::string& line) {
    int count = 0;
    for (const std::string& each : splitLines(text))
        if (each == line) ++count;
    return count;
}

std::string section(const std::string& out, const std::string& first) {
    size_t begin = out.compare(0, first.size() + 1, first + "\n") == 0 ? 0 : out.find("\n" + first + "\n");
    if (begin == std::string::npos) return out;
    if (begin != 0) ++begin;
    size_t end = out.find("Stop()\n", begin);
    if (end == std::string::npos) return out;
    return out.substr(begin, end + 7 - begin);
}

int countText(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

std::string torvask() { return std::string(ZARN_BUILD_DIR) + "/bin/torvask"; }

std::string installWithTestPlugins() {
    return std::string("ZARN_INSTALL=") + ZARN_BUILD_DIR + "/lib:" + ZARN_TEST_PLUGINS;
}

ChildResult FlowRunTest::runFlow(const std::string& flow, const std::vector<std::string>& options) {
    writeFile(work + "/flow.mivet", flow);
    std::vector<std::string> args = options;
    args.push_back("flow.mivet");
    return runTorvask(args);
}

std::unique_ptr<Child> FlowRunTest::startFlow(const std::string& flow, const std::vector<std::string>& options) {
    writeFile(work + "/flow.mivet", flow);
    std::vector<std::string> args = options;
    args.push_back("flow.mivet");
    return std::make_unique<Child>(torvask(), args, withInstall({}), work, capture, Input::Pipe);
}

ChildResult FlowRunTest::runTorvask(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    return zarntest::run(torvask(), args, withInstall(env), work, capture, kRunSeconds);
}

std::string FlowRunTest::workFile(const std::string& name) const { return readFile(work + "/" + name); }

bool FlowRunTest::waitForLines(const std::string& name, size_t lines, double seconds) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (splitLines(workFile(name)).size() < lines) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace zarntest
