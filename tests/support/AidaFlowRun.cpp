/*
 * Runs torvask on a flow text inside the scratch folders of RunDirs and checks how the run ended.
 * run writes the flow as flow.mivet in the working folder, builds the child's environment and
 * starts it there. dump, exitDump and entries then read back what the run left. EventFile keeps
 * declarations and encoded records apart and joins them only in save, with the header in front.
 * The line helpers filter the output of splitLines.
 */
#include "AidaFlowRun.h"

#include <dirent.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "FlowRun.h"

namespace zarntest {

std::string FlowRun::folder(const std::string& name) const {
    std::string path = scratch + "/" + name;
    // The result of mkdir is not checked, so a folder that already exists is reused and repeated
    // calls give the same path.
    mkdir(path.c_str(), 0700);
    return path;
}

ChildResult FlowRun::run(const std::string& flow, Aida aida, const std::vector<std::string>& env) {
    writeFile(file("flow.mivet"), flow);
    // The install variable comes first, then the exit-dump path, then the caller's variables in
    // their order.
    std::vector<std::string> all = {installWithTestPlugins(),
                                    "ZARN_TEST_AIDA_DUMP=" + file("exit-dump.txt")};
    all.insert(all.end(), env.begin(), env.end());
    // Aida::None still passes "-a", followed by an empty system name.
    std::string system = aida == Aida::Test ? ZARN_TEST_AIDA : aida == Aida::Castrine ? "Castrine" : "";
    // The child runs in `work` with output captured in `capture`, and is killed after 120 seconds.
    return zarntest::run(torvask(), {"-a", system, "flow.mivet"}, all, work, capture, 120);
}

std::vector<std::string> FlowRun::entries() const {
    std::vector<std::string> names;
    if (DIR* listing = opendir(work.c_str())) {
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            // flow.mivet is left out because run writes it, so a test sees only what the flow
            // itself made.
            if (name != "." && name != ".." && name != "flow.mivet") names.push_back(name);
        }
        closedir(listing);
    }
    // readdir gives no fixed order, and sorting makes the list comparable as a whole.
    std::sort(names.begin(), names.end());
    return names;
}

void FlowRun::expectRunsWithoutTestAida(const std::string& flow) {
    for (Aida aida : {Aida::Castrine, Aida::None}) {
        // Both dumps are removed before each pass, so a file from the previous pass cannot reach
        // the empty check below.
        std::remove(file("dump.txt").c_str());
        std::remove(file("exit-dump.txt").c_str());
        ChildResult result = run(flow, aida);
        SCOPED_TRACE(aida == Aida::Castrine ? "Castrine" : "no AIDA system");
        expectRan(result);
        // readFile gives "" for a missing file, so this holds only when both dumps are missing or
        // empty.
        EXPECT_EQ("", dump() + exitDump());
    }
}

void EventFile::declare(const std::string& name, int type, int32_t bins, double min, double max) {
    header.push_back(fevent::Declaration{name, type, bins, min, max});
}

void EventFile::value(const void* value) {
    // ASSERT_LT returns from this function on failure, so a value beyond the declared properties
    // is never encoded.
    ASSERT_LT(next, header.size());
    // Each value is preceded by its property index, as 16 bits.
    records.put(static_cast<uint16_t>(next));
    records.putValue(header[next].type, value);
    ++next;
}

void EventFile::endRecord() {
    // A record with too few values fails the test but is still ended, and the next record starts
    // again at index 0.
    EXPECT_EQ(next, header.size());
    records.put(fevent::kEventEnd);
    next = 0;
}

void EventFile::save(const std::string& path) {
    fevent::Encoder start;
    // The header is encoded only here, in front of every record written so far.
    start.putHeader(header);
    writeFile(path, start.bytes() + records.bytes());
}

std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& line : splitLines(text))
        if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
}

void expectRan(const ChildResult& result) {
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("Sanitizer")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("runtime error")) << result.err;
}

std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    // rfind with start 0 can match only at the first character: prefix "x=" keeps "x=1" but not "a
    // x=1".
    for (const std::string& line : splitLines(text))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::string ramp(int count, int first) {
    std::string text;
    // ramp(3, 5) gives "5 6 7"; a count of 0 gives "".
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(first + i);
    return text;
}

}  // namespace zarntest
