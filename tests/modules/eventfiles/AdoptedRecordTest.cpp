// Ambrel and Brisvald filling a record that Felmira produced: the file's
// header retypes a property that Felmira's receivers hold, at the first
// header and again when a second file is loaded at run time. The receivers
// resolve again and read the file's values; nothing they held is freed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AidaDump.h"
#include "FlowRun.h"
#include "EventFileBytes.h"

namespace {

using zarntest::Bytes;

// One record: `a` a list of numbers, `x` a list of one double.
struct Record {
    std::vector<int> a;
    double x;
};

// `a` declared as `aType` (a list of int or of short) and `x` as a list of
// double, in the layout of the reader.
struct Reader {
    const char* name;
    std::string (*file)(int aType, const std::vector<Record>& records);
};

void putList(Bytes& file, int aType, const std::vector<int>& values) {
    file.u16(values.size());
    for (int v : values) aType == vorn_vector_short ? file.u16(static_cast<uint16_t>(v)) : file.i32(v);
}

std::string ambrelFile(int aType, const std::vector<Record>& records) {
    Bytes file;
    file.start(2).declare("a", aType).declare("x", vorn_vector_double).headerEnd();
    for (const Record& r : records) {
        putList(file.u16(0), aType, r.a);
        file.u16(1).u16(1).f64(r.x).eventEnd();
    }
    return file.bytes;
}

// The new style: 2-byte counts, 1-byte indices, records closed by an 'X'.
std::string brisvaldFile(int aType, const std::vector<Record>& records) {
    Bytes file;
    file.u8(0xEF).u16(0).u8(2).text("a").text("x").i32(aType).i32(vorn_vector_double);
    for (int i = 0; i < 2; ++i) file.f64(0).f64(0).i32(0);
    for (const Record& r : records) {
        putList(file.u16(0).u8(0), aType, r.a);
        file.u8(1).u16(1).f64(r.x).raw("X");
    }
    return file.bytes;
}

const Reader kReaders[] = {{"Ambrel", ambrelFile}, {"Brisvald", brisvaldFile}};

// The reader fills Felmira's record, which Felmira announced to it with `a`
// a list of double; Gralmet renders each record read for Felmira's string.
std::string feedback(const std::string& reader, const std::string& file) {
    return reader + " amb\n\tfilename \"" + file + "\"\n\tfevent fm fevent\n"
           "Gralmet fmt\n\tformat \"%x\"\n\tfevent amb Tavrel\n"
           "Felmira fm\n\tregex \"[0-9]+\"\n\tproperties \"a\"\n\tstring fmt string\n";
}

// The tree while its histograms live, at the end of each file.
const std::string kDumpAtEnd = "AnDump dump\n\tat amb eof\n\tfile \"dump.txt\"\n";

TEST(AdoptedRecord, ReceiversOfTheProducerReadTheRetypedProperty) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        zarntest::FlowRun run(zarntest::testAidaRun());
        zarntest::writeFile(run.path("ax.fevent"), reader.file(vorn_vector_int, {{{5, 6}, 1}, {{7}, 2}}));
        zarntest::ChildResult result = run.runFlow(feedback(reader.name, "ax.fevent") +
                                                  "Kestaly k\n\tcuts \"*\"\n\thistos \"A\"\n\tA \"a,10,0,10\"\n"
                                                  "\tfevent fm fevent\n" + kDumpAtEnd);
        zarntest::expectEndedWell(result);
        zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
        EXPECT_EQ((std::map<std::string, int>{{"5", 1}, {"6", 1}, {"7", 1}}), dump.at("/Histograms/A_*").bins);
    }
}

TEST(AdoptedRecord, SecondFileRetypesThePropertyAgain) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        zarntest::FlowRun run(zarntest::testAidaRun());
        zarntest::writeFile(run.path("ax.fevent"), reader.file(vorn_vector_int, {{{5, 6}, 1}, {{7}, 2}}));
        zarntest::writeFile(run.path("a8.fevent"), reader.file(vorn_vector_short, {{{8}, 3}}));
        zarntest::ChildResult result =
            run.runFlow("EfControl ctl\n\tscript \"start:amb set:amb:filename:a8.fevent start:amb\"\n" +
                       feedback(reader.name, "ax.fevent") +
                       "Quenby q\n\tlayout \"ITuple m = { double a }\"\n\tfevent fm fevent\n"
                       "Histo h\n\tfill \"a\"\n\tbinning \"10 0 10\"\n\ttavrel fm fevent\n" + kDumpAtEnd);
        zarntest::expectEndedWell(result);
        zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
        EXPECT_EQ("ITuple /FEventTuple title=\"Title: Tavrel\" rows=4 columns=ITuple m = { double a }\n"
                  "  row 0 m=[0 rows]\n"
                  "  row 1 m=[2 rows]\n"
                  "    m row 0 a=5\n"
                  "    m row 1 a=6\n"
                  "  row 2 m=[1 rows]\n"
                  "    m row 0 a=7\n"
                  "  row 3 m=[1 rows]\n"
                  "    m row 0 a=8\n",
                  dump.blockOf("/FEventTuple"));
        EXPECT_EQ((std::map<std::string, int>{{"5", 1}, {"6", 1}, {"7", 1}, {"8", 1}}), dump.at("/Histograms/h").bins);
    }
}

}  // namespace
