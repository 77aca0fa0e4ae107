#include "AidaDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zarntest {

// Linear search for the first item with the key, so a repeated key yields its earliest value.
std::string AidaObject::note(const std::string& key, const std::string& missing) const {
    for (const auto& item : annotations)
        if (item.first == key) return item.second;
    return missing;
}

std::vector<std::string> AidaObject::linesOf(const std::string& prefix) const {
    std::vector<std::string> found;
    // Every stored line starts with two blanks, so comparing from position 2 skips the indent; an
    // empty prefix matches every line.
    for (const std::string& line : lines)
        if (line.compare(2, prefix.size(), prefix) == 0) found.push_back(line.substr(2));
    return found;
}

bool AidaDump::hasFolder(const std::string& path) const {
    return std::find(folders.begin(), folders.end(), path) != folders.end();
}

const AidaObject& AidaDump::at(const std::string& path) const {
    // The static empty object lets the failure path still return a reference; EXPECT_NE records
    // the failure without ending the test.
    static const AidaObject none;
    auto found = objects.find(path);
    EXPECT_NE(found, objects.end()) << "no object " << path;
    return found != objects.end() ? found->second : none;
}

std::string AidaDump::blockOf(const std::string& path) const {
    auto found = objects.find(path);
    return found != objects.end() ? found->second.block : "";
}

std::vector<std::string> AidaDump::below(const std::string& prefix) const {
    std::vector<std::string> paths;
    // An empty prefix returns every path; a path whose header appeared twice is listed twice.
    for (const std::string& path : order)
        if (path.rfind(prefix, 0) == 0) paths.push_back(path);
    return paths;
}

namespace {

bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The value of `key=` in a header line, up to the next blank.
std::string field(const std::string& line, const std::string& key) {
    // The key must follow a blank; e.g. for key entries, at moves 9 characters past " entries=",
    // and when no blank follows, substr takes the rest of the line.
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

// Empty text counts as 0; any other text goes to std::stoi.
int number(const std::string& text) { return text.empty() ? 0 : std::stoi(text); }

// Reads the header line "<Type> <path> title="<title>" entries=... ".
void readHeader(const std::string& line, AidaDump& dump, AidaObject*& current) {
    size_t space = line.find(' ');
    if (space == std::string::npos) return;
    size_t titleAt = line.find(" title=\"", space);
    // Ending the path at title=" lets a path hold blanks when a title follows; without a title the
    // path ends at the next blank.
    size_t pathEnd = titleAt != std::string::npos ? titleAt : line.find(' ', space + 1);
    std::string path = line.substr(space + 1, pathEnd - space - 1);
    // Map nodes keep their address when later objects are added, so current stays valid; a
    // repeated path resets the earlier object.
    current = &dump.objects[path];
    *current = AidaObject();
    dump.order.push_back(path);
    current->type = line.substr(0, space);
    current->header = pathEnd == std::string::npos ? "" : line.substr(pathEnd + 1);
    current->block = line + "\n";
    if (titleAt == std::string::npos) return;
    size_t titleEnd = line.rfind("\" ");
    if (titleEnd == std::string::npos || titleEnd < titleAt + 8) return;
    // The 8 skipped characters are ` title="`; the title ends at the last quote followed by a
    // blank, so quotes inside it are kept.
    current->title = line.substr(titleAt + 8, titleEnd - titleAt - 8);
    std::string rest = line.substr(titleEnd + 1);
    current->entries = number(field(rest, "entries"));
    current->extra = number(field(rest, "extra"));
    size_t sum = rest.find(" sum=");
    // Without a sum field, binning is every field after the title, entries and extra included;
    // with one, it starts after the sum value.
    current->binning = sum == std::string::npos ? rest.substr(1) : rest.substr(rest.find(' ', sum + 1) + 1);
}

// Reads an indented line of the current object; returns the annotation
// value that later lines may continue, or null.
std::string* readIndented(const std::string& line, AidaObject& object) {
    object.lines.push_back(line);
    object.block += line + "\n";
    if (startsWith(line, "  annotation ")) {
        // 13 is the length of "  annotation "; an item without '=' gets its whole text as both key
        // and value.
        std::string item = line.substr(13);
        size_t equals = item.find('=');
        object.annotations.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        return &object.annotations.back().second;
    }
    // The key is the word after "  bin ", e.g. "2,5" from "  bin 2,5 entries=4", mapped to that
    // line's entries value.
    if (startsWith(line, "  bin ")) object.bins[line.substr(6, line.find(' ', 6) - 6)] = number(field(line, "entries"));
    if (startsWith(line, "  point ")) object.points.push_back(line.substr(8));
    return nullptr;
}

}  // namespace

AidaDump parseAidaDump(const std::string& text) {
    AidaDump dump;
    AidaObject* current = nullptr;
    std::string* annotation = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, "dir ")) {
            dump.folders.push_back(line.substr(4));
            current = nullptr;
        } else if (startsWith(line, "log ")) {
            dump.log.push_back(line.substr(4));
            current = nullptr;
        } else if (startsWith(line, "I")) {
            // Cleared first so that a header that readHeader rejects leaves no object open.
            current = nullptr;
            readHeader(line, dump, current);
        } else if (current != nullptr && startsWith(line, "  ")) {
            annotation = readIndented(line, *current);
            continue;
        } else if (current != nullptr && annotation != nullptr) {
            // An annotation value that holds line feeds goes on here.
            *annotation += "\n" + line;
            // The continuation also joins block, but not lines, since it carries no indent.
            current->block += line + "\n";
            continue;
        } else {
            // Any other line closes the object, so later indented lines are ignored until the next
            // header.
            current = nullptr;
        }
        // Every branch except the indented and continuation ones reaches this, so a continuation
        // can only follow an annotation line or another continuation.
        annotation = nullptr;
    }
    return dump;
}

}  // namespace zarntest
