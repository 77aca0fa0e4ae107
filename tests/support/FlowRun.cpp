/*
 * Builds flow texts for torvask, starts it as a Child according to RunOptions, and cuts and counts
 * its output. Each RunOptions method returns a changed copy, so tests chain changes from a base.
 * startFlow writes the flow into the working folder and turns the options into arguments. start
 * adds ZARN_INSTALL and the caller's variables to the environment and may wrap torvask in bash for
 * limits. runFlow waits for the end and checks it. section and the line helpers match lines in one
 * of the three Match ways.
 */
#include "FlowRun.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace zarntest {

namespace {

bool matches(const std::string& line, Match how, const std::string& pattern) {
    switch (how) {
        case Match::Whole:
            return line == pattern;
        case Match::Start:
            // A line shorter than the pattern compares unequal, so it does not match.
            return line.compare(0, pattern.size(), pattern) == 0;
        case Match::Part:
            return line.find(pattern) != std::string::npos;
    }
    // Reached only for a value outside the three named cases.
    return false;
}

// Where the first line that begins with `first` starts; npos when none does.
size_t lineBeginningWith(const std::string& out, const std::string& first) {
    // Only line starts are tried: in "a\nxfoo\n", "foo" is not found.
    for (size_t at = 0; at < out.size();) {
        if (out.compare(at, first.size(), first) == 0) return at;
        size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return std::string::npos;
}

// Polls `done` until it holds; false after `seconds`.
bool waitUntil(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one already true passes even with 0 seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A copy of `options` with one field set.
template <class Field> RunOptions changed(const RunOptions& options, Field RunOptions::*field, Field value) {
    // Field is a pointer to member, so one template sets any field of the copy.
    RunOptions copy = options;
    copy.*field = std::move(value);
    return copy;
}

std::string aidaSystem(Aida aida) {
    switch (aida) {
        case Aida::Castrine:
            return "Castrine";
        case Aida::Test:
            return ZARN_TEST_AIDA;
        // Aida::None and any other value give an empty name.
        default:
            return "";
    }
}

}  // namespace

std::string module(const std::string& className, const std::string& instance,
                   std::initializer_list<std::string> inputs) {
    // module("Stepper", "stepper", {"steps \"3\""}) gives "Stepper stepper\n\tsteps \"3\"\n\n";
    // the blank line ends the block.
    std::string text = className + " " + instance + "\n";
    for (const std::string& input : inputs) text += "\t" + input + "\n";
    return text + "\n";
}

std::string stepper(const std::string& steps, const std::string& interval) {
    return module("Stepper", "stepper", {"steps \"" + steps + "\"", "interval \"" + interval + "\""});
}

std::string scriptDriver() { return module("TrScript", "script", {"script \"script.txt\""}); }

std::string ramp(int count, int first) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(first + i);
    return text;
}

std::vector<std::string> linesMatching(const std::string& text, Match how,
                                       std::initializer_list<std::string> patterns) {
    std::vector<std::string> found;
    // A line that matches several patterns is kept once, in the order of the text.
    for (const std::string& line : splitLines(text))
        if (std::any_of(patterns.begin(), patterns.end(),
                        [&](const std::string& pattern) { return matches(line, how, pattern); }))
            found.push_back(line);
    return found;
}

std::vector<std::string> linesMatching(const std::string& text, Match how, const std::string& pattern) {
    return linesMatching(text, how, {pattern});
}

int countLines(const std::string& text, Match how, const std::string& pattern) {
    return static_cast<int>(linesMatching(text, how, pattern).size());
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

int countText(const std::string& text, const std::string& piece) {
    int count = 0;
    // Matches are counted without overlap: countText("aaaa", "aa") is 2.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

std::string section(const std::string& out, const std::string& first, Edges edges, const std::string& last) {
    size_t begin = lineBeginningWith(out, first);
    // A missing start marker or end marker returns the whole output, so a test sees everything.
    if (begin == std::string::npos) return out;
    size_t inside = out.find('\n', begin);
    if (inside == std::string::npos) return out;
    ++inside;
    // The end is found as text, so that a last run line without its line
    // feed does not hide it.
    size_t end = out.find(last + "\n", inside);
    if (end == std::string::npos) return out;
    // For "x\n--- run\na\n--- end\n", Dropped gives "a\n"; otherwise the result also holds both
    // marker lines.
    if (edges == Edges::Dropped) return out.substr(inside, end - inside);
    return out.substr(begin, end + last.size() + 1 - begin);
}

std::string runSection(const std::string& out, Edges edges) { return section(out, "Stepper running: ", edges); }

std::string runOf(const std::string& out) { return section(out, "--- run", Edges::Dropped, "--- end"); }

// If "--- run\n" is missing, find gives npos and substr returns the whole output.
std::string loadOf(const std::string& out) { return out.substr(0, out.find("--- run\n")); }

void expectEndedWell(const ChildResult& result) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    // UBSan's reports read "<file>:<line>:<column>: runtime error: ...";
    // the XSLT library's own "runtime error" lines start a line.
    EXPECT_EQ(std::string::npos, result.err.find(": runtime error")) << result.err;
}

std::string torvask() { return std::string(ZARN_BUILD_DIR) + "/bin/torvask"; }

bool stackLimitReachable(unsigned long kib) {
    rlimit stack;
    // A failed query or an unlimited hard limit counts as reachable.
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_max == RLIM_INFINITY) return true;
    // A hard limit of 8388608 bytes is 8192 KiB, so 16384 is unreachable and 0 is always false.
    return kib != 0 && stack.rlim_max / 1024 >= kib;
}

RunOptions RunOptions::with(Aida system) const { return changed(*this, &RunOptions::aida, system); }

RunOptions RunOptions::withEnv(const std::vector<std::string>& variables) const {
    RunOptions copy = *this;
    copy.env.insert(copy.env.end(), variables.begin(), variables.end());
    return copy;
}

RunOptions RunOptions::inThreadMode() const { return changed(*this, &RunOptions::threadMode, true); }

RunOptions RunOptions::withoutTestPlugins() const { return changed(*this, &RunOptions::testPlugins, false); }

RunOptions RunOptions::piped() const { return changed(*this, &RunOptions::input, Input::Pipe); }

RunOptions RunOptions::within(double limit) const { return changed(*this, &RunOptions::seconds, limit); }

RunOptions RunOptions::at(const std::string& path) const { return changed(*this, &RunOptions::flowFile, path); }

RunOptions RunOptions::limitedBy(const std::string& shellLimits) const {
    // A limited run is not checked for a clean end unless endingWell is applied after this.
    return changed(changed(*this, &RunOptions::limits, shellLimits), &RunOptions::checkEnd, false);
}

RunOptions RunOptions::endingWell() const { return changed(*this, &RunOptions::checkEnd, true); }

RunOptions testAidaRun() { return RunOptions().with(Aida::Test); }

ChildResult FlowRun::runFlow(const std::string& flow, const RunOptions& how) {
    // The Child is destroyed at the end of this statement, after wait has reaped it.
    ChildResult result = startFlow(flow, how)->wait(how.seconds);
    if (how.checkEnd) expectEndedWell(result);
    return result;
}

std::unique_ptr<Child> FlowRun::startFlow(const std::string& flow, const RunOptions& how) {
    write(how.flowFile, flow);
    std::vector<std::string> args;
    if (how.threadMode) args.push_back("-t");
    // Aida::Default passes no -a at all.
    if (how.aida != Aida::Default) args.insert(args.end(), {"-a", aidaSystem(how.aida)});
    args.push_back(how.flowFile);
    // The exit-dump path comes after the options' own variables.
    return start(args, how.withEnv({"ZARN_TEST_AIDA_DUMP=" + path("exit-dump.txt")}));
}

ChildResult FlowRun::runScript(const std::string& flow, const std::string& script) {
    write("script.txt", script);
    return runFlow(flow);
}

ChildResult FlowRun::runTorvask(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // Uses the fixture's `options` for timing and plug-ins, with `env` appended.
    return start(args, options.withEnv(env))->wait(options.seconds);
}

std::unique_ptr<Child> FlowRun::start(const std::vector<std::string>& args, const RunOptions& how) {
    std::string install = std::string("ZARN_INSTALL=") + ZARN_BUILD_DIR + "/lib";
    // With test plug-ins this gives "ZARN_INSTALL=<build>/lib:<test plug-ins>".
    if (how.testPlugins) install += std::string(":") + ZARN_TEST_PLUGINS;
    std::vector<std::string> env = {install};
    env.insert(env.end(), how.env.begin(), how.env.end());
    if (how.limits.empty()) return std::make_unique<Child>(torvask(), args, env, work, capture, how.input);
    // As in runLimited: bash sets the limits, then exec turns the same process into torvask.
    std::vector<std::string> shellArgs{"-c", how.limits + " && exec \"$0\" \"$@\"", torvask()};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return std::make_unique<Child>("/bin/bash", shellArgs, env, work, capture, how.input);
}

void FlowRun::expectRunsWithoutTestAida(const std::string& flow) {
    for (Aida aida : {Aida::Castrine, Aida::None}) {
        // Both dumps are removed first, so only this run can produce them.
        std::remove(path("dump.txt").c_str());
        std::remove(path("exit-dump.txt").c_str());
        ChildResult result = runFlow(flow, options.with(aida));
        SCOPED_TRACE(aida == Aida::Castrine ? "Castrine" : "no AIDA system");
        expectEndedWell(result);
        EXPECT_EQ("", dump() + exitDump());
    }
}

void FlowRun::write(const std::string& name, const std::string& text) const { writeFile(path(name), text); }

std::string FlowRun::read(const std::string& name) const { return readFile(path(name)); }

std::string FlowRun::folder(const std::string& name) const {
    std::string made = scratch + "/" + name;
    mkdir(made.c_str(), 0700);
    return made;
}

std::vector<std::string> FlowRun::entries() const {
    std::vector<std::string> names = listDir(work);
    // Only the file named by options.flowFile is removed; a flow written under another path stays
    // listed.
    names.erase(std::remove(names.begin(), names.end(), options.flowFile), names.end());
    return names;
}

bool FlowRun::waitForLines(const std::string& name, size_t lines, double seconds) const {
    // The whole file is read again on every poll; a last line without a line feed counts too.
    return waitUntil([&] { return splitLines(read(name)).size() >= lines; }, seconds);
}

bool FlowRun::waitForFile(const std::string& name, const std::string& text, double seconds) const {
    // Only exact equality counts, so a file that has grown past `text` never matches.
    return waitUntil([&] { return read(name) == text; }, seconds);
}

}  // namespace zarntest
