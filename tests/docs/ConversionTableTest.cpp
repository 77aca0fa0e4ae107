// The conversion table of docs/flows.md against the converters: a value of
// one port type reaches an input of another exactly when the input type's
// row names the value's type (equal types and `any` on either side always
// pass).
//
// The table is read strictly: its header's first cell is "input type"; each
// row names its input types in backticks in the first cell and the types that
// reach them in the second (a cell without backticks names none). Every type
// but `any` is the input type of exactly one row.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "Corvane.h"
#include "DocTables.h"

namespace docs {
namespace {

typedef std::map<vorn_type, std::set<vorn_type> > Reach;

vorn_type typeNamed(const std::string& name) {
    for (const auto& known : typeNames())
        if (known.second == name) return known.first;
    ADD_FAILURE() << "no type named " << name;
    return vorn_none;
}

// For each input type of the table, the types it names as reaching it.
Reach readConversionTable(const std::string& path) {
    Reach documented;
    std::ifstream in(path);
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '|') {
            inTable = false;
            continue;
        }
        std::vector<std::string> row = cells(line);
        if (row.size() < 2) continue;
        if (row[0] == "input type") {
            EXPECT_TRUE(documented.empty()) << "a second conversion table: " << line;
            inTable = true;
            continue;
        }
        if (!inTable || row[0].find_first_not_of("-: ") == std::string::npos) continue;
        std::set<vorn_type> sources;
        for (const std::string& name : codeSpans(row[1])) sources.insert(typeNamed(name));
        std::vector<std::string> targets = codeSpans(row[0]);
        EXPECT_FALSE(targets.empty()) << "a row without input types: " << line;
        for (const std::string& name : targets) {
            vorn_type target = typeNamed(name);
            EXPECT_EQ(0u, documented.count(target)) << "two rows for " << name;
            documented[target] = sources;
        }
    }
    return documented;
}

// Never called: a converter is only chosen here.
struct Sink : Corvane {
    void take(void*) {}
};

bool reaches(vorn_type source, vorn_type target) {
    Corvane::Input input("in", CORVANE_HANDLER(&Sink::take), target, "");
    input.SetConverterFrom(source);
    return input.converter != nullptr;
}

TEST(ConversionTable, NamesExactlyTheTypesThatConvert) {
    Reach documented = readConversionTable(std::string(ZARN_SOURCE_DIR) + "/docs/flows.md");
    ASSERT_FALSE(documented.empty());
    EXPECT_EQ(0u, documented.count(vorn_any)) << "`any` takes every value and needs no row";
    for (const auto& target : typeNames()) {
        if (target.first == vorn_any) continue;
        SCOPED_TRACE("input type " + target.second);
        auto row = documented.find(target.first);
        ASSERT_NE(documented.end(), row) << "no row";
        for (const auto& source : typeNames()) {
            bool passes = source.first == target.first || source.first == vorn_any;
            bool listed = row->second.count(source.first) != 0;
            EXPECT_EQ(passes || listed, reaches(source.first, target.first)) << "from " << source.second;
        }
    }
    for (const auto& source : typeNames()) EXPECT_TRUE(reaches(source.first, vorn_any)) << source.second;
}

}  // namespace
}  // namespace docs
