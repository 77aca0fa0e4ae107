// Yurlen under torvask with the test AIDA system: x and y pairs and
// combined numbers, binnings and divisors, the channel grid, selected
// properties of event records (plain, lists, combined, edges, formulas,
// a record replaced without an announcement); and the same flows with the
// built-in AIDA system and without any.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Aida;

// AnDump takes its dump when src is done; the record flows use kDumpAtEof instead, which waits for
// src's eof.
const std::string kDumpAtDone = "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";
const std::string kDumpAtEof = "AnDump dump\n\tat src eof\n\tfile \"dump.txt\"\n";

// Builds the expected header line of a dumped histogram, where sum is entries + extra: header("h",
// 3, 0, ...) gives title="h" entries=3 extra=0 sum=3, followed by the x and y binnings.
std::string header(const std::string& title, int entries, int extra, const std::string& x, const std::string& y) {
    return "title=\"" + title + "\" entries=" + std::to_string(entries) + " extra=" + std::to_string(extra) +
           " sum=" + std::to_string(entries + extra) + " x:" + x + " y:" + y;
}

// Turns each cell "x,y entries=n" into the dump line of one bin. Every cell must contain
// "entries=", and every expected bin gets a height equal to its entry count.
std::vector<std::string> bins(std::initializer_list<const char*> cells) {
    std::vector<std::string> lines;
    for (const char* cell : cells) {
        std::string text = cell;
        // The height is the text after the eight characters of "entries=", so "34,12 entries=1"
        // yields "bin 34,12 entries=1 height=1".
        lines.push_back("bin " + text + " height=" + text.substr(text.find("entries=") + 8));
    }
    return lines;
}

// Binning of an axis that no binning line or property sets: 100 bins from 0 to 100, one unit wide.
const std::string kDefault = "bins=100 lower=0 upper=100";

TEST(Yurlen, PairsAndCombinedNumbersFillWithTheirBinningsAndTitles) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // src sends index by index in the order channels, xs, ys (no channels are given). xs has six
    // values and ys four, so 1234 and 250.5 come without a y. z has an x range ending at 0.
    const std::string flow =
        "SendLists src\n\torder \"channels xs ys\"\n"
        "\txs \"1 2.5 nan 3 1234 250.5\"\n"
        "\tys \"5 nan 6 7\"\n"
        "Yurlen h\n"
        "\txfill src x\n"
        "\tyfill src y\n"
        "\txbinning \"10 0 10\"\n"
        "\tybinning \"5 0 10\"\n"
        "\txlabel \"energy\"\n"
        "\tylabel \"time\"\n"
        "Yurlen c\n"
        "\txyfill src x\n"
        "Yurlen z\n"
        "\txbinning \"10 0 0\"\n"
        "\txyfill src x\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // fillY is logged first because the NaN y is at index 1 and the NaN x at index 2.
    EXPECT_EQ((std::vector<std::string>{"h: NaN in Yurlen::fillY", "h: NaN in Yurlen::fillX"}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "h: NaN"));
    // c takes every x as a combined number; only the NaN at index 2 is refused, and the other five
    // fill.
    EXPECT_EQ(std::vector<std::string>{"c: NaN in Yurlen::fillXY"},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "c: NaN"));
    // The five non-NaN xs of z (1, 2.5, 3, 1234, 250.5) each fail to split.
    EXPECT_EQ(5u, zarntest::linesMatching(result.out, zarntest::Match::Part, "z: Cannot split ").size()) << result.out;
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part,
                                          "z: Cannot split 250.5 without a non-zero x maximum.")
                      .size());
    // One "h initialized." line: h is set up once for the whole run.
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "h initialized.").size());
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    // An x waits for its y; the x before a NaN y stays for the next y.
    const zarntest::AidaObject& h = dump.at("/Histograms/h");
    EXPECT_EQ(header("h", 3, 0, "bins=10 lower=0 upper=10", "bins=5 lower=0 upper=10"), h.header);
    // (1, 5) lands in 1,2 because the five y bins over 0..10 are 2 wide; (2.5, 6) lands in 2,3 and
    // (3, 7) in 3,3.
    EXPECT_EQ(bins({"1,2 entries=1", "2,3 entries=1", "3,3 entries=1"}), h.linesOf("bin"));
    EXPECT_EQ((std::vector<std::string>{"annotation Title-X=energy", "annotation Title-Y=time"}),
              h.linesOf("annotation"));
    // 1234 with the x maximum 100 fills (34, 12), 250.5 fills (50.5, 2).
    const zarntest::AidaObject& c = dump.at("/Histograms/c");
    // No binning lines, so c keeps the default on both axes, and 2.5 falls into x bin 2.
    EXPECT_EQ(header("c", 5, 0, kDefault, kDefault), c.header);
    EXPECT_EQ(bins({"1,0 entries=1", "2,0 entries=1", "3,0 entries=1", "34,12 entries=1", "50,2 entries=1"}),
              c.linesOf("bin"));
    // The same flow runs once more without the test AIDA system.
    run.expectRunsWithoutTestAida(flow);
}

TEST(Yurlen, BinningsFromInputsWithDivisorsAndRefusals) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // half divides the default 100 y bins by 2. refused tries three divisors that are not positive
    // numbers. divided asks for 100 / 1000 = 0 x bins. negative gives a negative count. short
    // gives two of the three numbers.
    const std::string flow =
        "SendLists src\n\torder \"channels xs ys\"\n"
        "Yurlen half\n"
        "\tybinning \"/2\"\n"
        "\txlabel \"/2\"\n"
        "Yurlen refused\n"
        "\tybinning \"/0\"\n"
        "\tybinning \"/x\"\n"
        "\txbinning \"/-2\"\n"
        "Yurlen divided\n"
        "\txbinning \"/1000\"\n"
        "Yurlen negative\n"
        "\tybinning \"-5 0 1\"\n"
        "Yurlen flat\n"
        "\txbinning \"10 5 5\"\n"
        "Yurlen short\n"
        "\txbinning \"10 5\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Each refused divisor is logged and leaves the binning it found, so refused keeps the default
    // on both axes.
    EXPECT_EQ((std::vector<std::string>{"refused: Bin divisor /0 refused.", "refused: Bin divisor /x refused.",
                                        "refused: Bin divisor /-2 refused."}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "Bin divisor"));
    // Zero bins after a divisor and a negative bin count give the same message and no histogram.
    // short's two-number line gives neither message.
    EXPECT_EQ((std::vector<std::string>{"divided: Not enough binning information.",
                                        "negative: Not enough binning information."}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "binning information"));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    const zarntest::AidaObject& half = dump.at("/Histograms/half");
    EXPECT_EQ(header("half", 0, 0, kDefault, "bins=50 lower=0 upper=100"), half.header);
    // xlabel is taken literally, though it looks like a divisor; with no ylabel, Title-Y stays
    // empty.
    EXPECT_EQ((std::vector<std::string>{"annotation Title-X=/2", "annotation Title-Y="}), half.linesOf("annotation"));
    EXPECT_EQ(header("refused", 0, 0, kDefault, kDefault), dump.at("/Histograms/refused").header);
    EXPECT_FALSE(dump.has("/Histograms/divided"));
    EXPECT_FALSE(dump.has("/Histograms/negative"));
    // A range without width goes to the AIDA system as it is, which makes nothing of it.
    EXPECT_FALSE(dump.has("/Histograms/flat"));
    // short is made with the default binning; its incomplete binning line changes nothing.
    EXPECT_EQ(header("short", 0, 0, kDefault, kDefault), dump.at("/Histograms/short").header);
    run.expectRunsWithoutTestAida(flow);
}

// A histogram may have 4194304 cells: the product of the two bin counts
// counts, and a refused one reaches the AIDA system not at all.
TEST(Yurlen, TooManyCellsAreRefused) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // wide passes the limit with its x bins alone. product has 2048 × 2049 = 4196352 cells, 2048
    // more than 4194304 = 2048 × 2048. divided is refused at the same y line, but /64 then turns
    // 2049 into 32 y bins, giving 2048 × 32 = 65536 cells.
    const std::string flow =
        "SendLists src\n\torder \"channels xs ys\"\n"
        "Yurlen wide\n"
        "\txbinning \"2147483647 0 1\"\n"
        "Yurlen product\n"
        "\txbinning \"2048 0 1\"\n"
        "\tybinning \"2049 0 1\"\n"
        "Yurlen divided\n"
        "\txbinning \"2048 0 1\"\n"
        "\tybinning \"2049 0 1\"\n"
        "\tybinning \"/64\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // divided is logged as refused from its 2049-bin y line, even though the later divisor brings
    // it under the limit and it is made.
    EXPECT_EQ((std::vector<std::string>{"wide: Cannot create histogram wide with more than 4194304 bins",
                                        "product: Cannot create histogram product with more than 4194304 bins",
                                        "divided: Cannot create histogram divided with more than 4194304 bins"}),
              zarntest::linesMatching(result.out, zarntest::Match::Part, "Cannot create histogram"));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    EXPECT_FALSE(dump.has("/Histograms/wide"));
    EXPECT_FALSE(dump.has("/Histograms/product"));
    EXPECT_EQ(header("divided", 0, 0, "bins=2048 lower=0 upper=1", "bins=32 lower=0 upper=1"),
              dump.at("/Histograms/divided").header);
    run.expectRunsWithoutTestAida(flow);
}

TEST(Yurlen, ChannelGridNamesTheSetAndMovesReplacedOnesToTheTrash) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // grid splits channels into 2 modules of 3, so channel c goes to Mod(c / 3)_x(c % 3): 0 fills
    // Mod00_x00, 5 fills Mod01_x02, 3 fills Mod01_x00. addr picks one cell by address. fixed uses
    // channel 2 on a one-level grid. moved gets a title and path after its default set exists.
    const std::string flow =
        "SendLists src\n\torder \"channels xs ys\"\n"
        "\txs \"1 2 3 4 5\"\n"
        "\tys \"1 2 3 4 5\"\n"
        "\tchannels \"0 5 70000 -1 3\"\n"
        "Yurlen grid\n"
        "\txfill src x\n"
        "\tyfill src y\n"
        "\tchannel src channel\n"
        "\tdimension \"2 3\"\n"
        "\tlabels \"Mod\"\n"
        "Yurlen addr\n"
        "\txfill src x\n"
        "\tyfill src y\n"
        "\tdimension \"2 3\"\n"
        "\taddress \"1 5\"\n"
        "\taddress \"1 1\"\n"
        "Yurlen fixed\n"
        "\txfill src x\n"
        "\tyfill src y\n"
        "\tdimension \"3\"\n"
        "\tchannel \"2\"\n"
        "Yurlen moved\n"
        "\ttitle \"T\"\n"
        "\tpath \"/Other/\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Only the first address is rejected, as 5 is not below the second dimension 3; "1 1" is
    // taken, and every pair fills addr_x01_x01.
    EXPECT_EQ(std::vector<std::string>{"addr: Dimension mismatch! : 5 >= 3"},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "mismatch"));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    // A channel beyond a short (70000) or below 0 fills nothing.
    struct Expect {
        std::string path;
        std::string title;
        std::vector<std::string> bins;
    } expected[] = {
        {"/Histograms/grid/Mod00/grid_Mod00_x00", "grid_Mod00_x00", bins({"1,1 entries=1"})},
        {"/Histograms/grid/Mod00/grid_Mod00_x01", "grid_Mod00_x01", {}},
        {"/Histograms/grid/Mod00/grid_Mod00_x02", "grid_Mod00_x02", {}},
        {"/Histograms/grid/Mod01/grid_Mod01_x00", "grid_Mod01_x00", bins({"5,5 entries=1"})},
        {"/Histograms/grid/Mod01/grid_Mod01_x01", "grid_Mod01_x01", {}},
        {"/Histograms/grid/Mod01/grid_Mod01_x02", "grid_Mod01_x02", bins({"2,2 entries=1"})},
        {"/Histograms/addr/x01/addr_x01_x01", "addr_x01_x01",
         bins({"1,1 entries=1", "2,2 entries=1", "3,3 entries=1", "4,4 entries=1", "5,5 entries=1"})},
        {"/Histograms/fixed/fixed_x02", "fixed_x02",
         bins({"1,1 entries=1", "2,2 entries=1", "3,3 entries=1", "4,4 entries=1", "5,5 entries=1"})},
        {"/Other/moved", "T", {}},
    };
    for (const Expect& e : expected) {
        const zarntest::AidaObject& object = dump.at(e.path);
        // find returning 0 means the header starts with the title, whatever follows.
        EXPECT_EQ(0u, object.header.find("title=\"" + e.title + "\"")) << e.path;
        EXPECT_EQ(e.bins, object.linesOf("bin")) << e.path;
    }
    // The default-named set is kept in /.Trash under its old title.
    EXPECT_EQ(0u, dump.at("/.Trash/moved").header.find("title=\"moved\""));
    // The set before the title was given went to the trash; the move recreated nothing.
    EXPECT_FALSE(dump.has("/.Trash/moved~1"));
    run.expectRunsWithoutTestAida(flow);
}

// Records with doubles e (binned 10 from 0 to 10), f (binned 5 from 0 to
// 5) and xy (binned 100 from 0 to 100), lists vx, vz and vxy of doubles, vy
// of shorts, a channel list ch and a short channel c.
void writeRecords(zarntest::FlowRun& run) {
    // Each double declares its bin count, lower and upper edge; lists and the channel c declare no
    // binning.
    zarntest::EventFile file;
    file.declare("e", vorn_double, 10, 0, 10);
    file.declare("f", vorn_double, 5, 0, 5);
    file.declare("xy", vorn_double, 100, 0, 100);
    file.declare("vx", vorn_vector_double);
    file.declare("vy", vorn_vector_short);
    file.declare("vz", vorn_vector_double);
    file.declare("vxy", vorn_vector_double);
    file.declare("ch", vorn_vector_int);
    file.declare("c", vorn_short);
    // Field order follows the order in which the properties were declared.
    struct Record {
        double e, f, xy;
        std::vector<double> vx;
        std::vector<short> vy;
        std::vector<double> vz, vxy;
        std::vector<int> ch;
        short c;
    } records[] = {
        {1.5, 2.5, 1234, {1, 2, 3}, {4, 5, 6}, {1, 2}, {101, 202}, {0, 1}, 1},
        {2.5, 3.5, 250.5, {4}, {7}, {1}, {}, {1}, 0},
    };
    // Values go in per record in declaration order, and endRecord closes each of the two records.
    for (Record& r : records) {
        file.value(&r.e);
        file.value(&r.f);
        file.value(&r.xy);
        file.value(&r.vx);
        file.value(&r.vy);
        file.value(&r.vz);
        file.value(&r.vxy);
        file.value(&r.ch);
        file.value(&r.c);
        file.endRecord();
    }
    // Written as events.fevent, the filename kReader gives its reader.
    file.save(run.path("events.fevent"));
}

// src reads the records that writeRecords wrote.
const std::string kReader = "Ambrel src\n\tfilename \"events.fevent\"\n";

std::string yurlen(const std::string& name, const std::string& lines) {
    // Every histogram built with this helper takes its records from src's Tavrel output.
    return "Yurlen " + name + "\n\ttavrel src Tavrel\n" + lines;
}

TEST(Yurlen, SelectedPropertiesFillPairByPairWithTheirChannels) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    writeRecords(run);
    // scalar uses the property binnings of e and f: (1.5, 2.5) fills 1,2 and (2.5, 3.5) fills 2,3.
    // In lists, each vx/vy pair goes to the channel at the same index of ch. uneven gets three vx
    // against two vz in record one and one of each in record two. combinedlist sends vxy 101 and
    // 202 to channel c = 1, and an empty vxy to channel 0.
    const std::string flow =
        kReader +
        yurlen("scalar", "\txfill \"e\"\n\tyfill \"f\"\n") +
        yurlen("halved", "\txfill \"e\"\n\tyfill \"f\"\n\tybinning \"/2\"\n") +
        yurlen("lists", "\txfill \"vx\"\n\tyfill \"vy\"\n\tdimension \"2\"\n\tchannel \"ch\"\n"
                        "\txbinning \"10 0 10\"\n\tybinning \"10 0 10\"\n") +
        yurlen("uneven", "\txfill \"vx\"\n\tyfill \"vz\"\n") +
        yurlen("mixed", "\txfill \"vx\"\n\tyfill \"e\"\n") +
        yurlen("onlyx", "\txfill \"e\"\n") +
        yurlen("missing", "\txfill \"nothere\"\n\tyfill \"f\"\n") +
        yurlen("combined", "\txyfill \"xy\"\n\txfill \"e\"\n\tyfill \"f\"\n") +
        yurlen("combinedlist", "\txyfill \"vxy\"\n\tdimension \"2\"\n\tchannel \"c\"\n") + kDumpAtEof;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Logged once for the run, although both records carry vx and e.
    EXPECT_EQ(std::vector<std::string>{"mixed: vx and e must both be lists or both be single values; nothing is "
                                       "filled."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "mixed: "));
    // The unknown property is reported, yet missing still fills from its y.
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "FlowProperty nothere not found.").size())
        << result.out;
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    // Property binnings and labels.
    const zarntest::AidaObject& scalar = dump.at("/Histograms/scalar");
    EXPECT_EQ(header("scalar", 2, 0, "bins=10 lower=0 upper=10", "bins=5 lower=0 upper=5"), scalar.header);
    EXPECT_EQ(bins({"1,2 entries=1", "2,3 entries=1"}), scalar.linesOf("bin"));
    EXPECT_EQ((std::vector<std::string>{"annotation Title-X=e", "annotation Title-Y=f"}), scalar.linesOf("annotation"));
    // ybinning /2 on f's 5 bins gives 2: the division rounds down.
    EXPECT_EQ(header("halved", 2, 0, "bins=10 lower=0 upper=10", "bins=2 lower=0 upper=5"),
              dump.at("/Histograms/halved").header);
    // The third pair of the first record has no channel.
    EXPECT_EQ(bins({"1,4 entries=1"}), dump.at("/Histograms/lists/lists_x00").linesOf("bin"));
    // Record one's second pair (2, 5) and record two's only pair (4, 7), both on channel 1.
    EXPECT_EQ(bins({"2,5 entries=1", "4,7 entries=1"}), dump.at("/Histograms/lists/lists_x01").linesOf("bin"));
    // Lists of different lengths fill nothing.
    EXPECT_EQ(bins({"4,1 entries=1"}), dump.at("/Histograms/uneven").linesOf("bin"));
    // substr(12) strips "/Histograms/", leaving the name the title must match. Neither histogram
    // fills: mixed has a list against a single value, and onlyx has no y at all.
    for (const char* idle : {"/Histograms/mixed", "/Histograms/onlyx"})
        EXPECT_EQ(0u, dump.at(idle).header.find("title=\"" + std::string(idle).substr(12) + "\" entries=0 extra=0"))
            << idle;
    // A y fills with the last x, which no property gave here.
    EXPECT_EQ(bins({"0,2 entries=1", "0,3 entries=1"}), dump.at("/Histograms/missing").linesOf("bin"));
    // A combined value fills alone, with the x binning of its property.
    EXPECT_EQ(bins({"34,12 entries=1", "50,2 entries=1"}), dump.at("/Histograms/combined").linesOf("bin"));
    EXPECT_EQ(bins({"1,1 entries=1", "2,2 entries=1"}),
              dump.at("/Histograms/combinedlist/combinedlist_x01").linesOf("bin"));
    // The channel-0 histogram exists, but record two's vxy was empty.
    EXPECT_EQ(0u, dump.at("/Histograms/combinedlist/combinedlist_x00").linesOf("bin").size());
    run.expectRunsWithoutTestAida(flow);
}

// Records of MaRecords: x with explicit edges, y and u binned, s and t
// plain; from the second record on a new record object, not announced,
// whose values fill.
TEST(Yurlen, EdgesAndARecordReplacedWithoutAnnouncement) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // edgesx has x edges and a y binning; edgesboth has edges on both axes; in nobins, s and t
    // bring no binning, and ybinning asks for 0 bins.
    const std::string flow =
        "MaRecords src\n"
        "\txs \"0.5 1.5 7\"\n"
        "\tys \"10 20 30\"\n"
        "\tswap \"1\"\n"
        "Yurlen edgesx\n"
        "\ttavrel src fevent\n"
        "\txfill \"x\"\n"
        "\tyfill \"y\"\n"
        "Yurlen edgesboth\n"
        "\ttavrel src fevent\n"
        "\txfill \"x\"\n"
        "\tyfill \"u\"\n"
        "Yurlen nobins\n"
        "\ttavrel src fevent\n"
        "\txfill \"s\"\n"
        "\tyfill \"t\"\n"
        "\tybinning \"0 0 1\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(std::vector<std::string>{"nobins: Not enough binning information."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "nobins: "));
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    // Edges on one axis only: the bin counts are used.
    const zarntest::AidaObject& edgesx = dump.at("/Histograms/edgesx");
    // Six entries: three pairs from each of two records. The x edges 0, 1, 2, 5, 10 count 4 bins
    // over 0..10, 2.5 wide, so 0.5 and 1.5 fall into bin 0 and 7 into bin 2.
    EXPECT_EQ(header("edgesx", 6, 0, "bins=4 lower=0 upper=10", "bins=10 lower=0 upper=100"), edgesx.header);
    EXPECT_EQ(bins({"0,1 entries=2", "0,2 entries=1", "1,2 entries=1", "2,3 entries=1", "3,3 entries=1"}),
              edgesx.linesOf("bin"));
    // Title-X is the label the record gives x, not the property name.
    EXPECT_EQ((std::vector<std::string>{"annotation Title-X=X axis", "annotation Title-Y=y"}),
              edgesx.linesOf("annotation"));
    EXPECT_EQ(header("edgesboth", 6, 0, "edges=0,1,2,5,10", "edges=0,50,100"), dump.at("/Histograms/edgesboth").header);
    // Zero y bins count as no binning, as for divided and negative above.
    EXPECT_FALSE(dump.has("/Histograms/nobins"));
    run.expectRunsWithoutTestAida(flow);
}

// The formula is evaluated for every record before its list is read.
TEST(Yurlen, FormulaPropertiesAreEvaluatedPerRecord) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // Each record goes from src through formula, which adds twice to it, and then to the Yurlen.
    const std::string flow =
        "MaRecords src\n"
        "\txs \"0.5 1.5 7\"\n"
        "AnFormula formula\n"
        "\tfevent src fevent\n"
        "\tformula \"twice = x * 2\"\n"
        "Yurlen twice\n"
        "\ttavrel formula fevent\n"
        "\txfill \"x\"\n"
        "\tyfill \"twice\"\n"
        "\tybinning \"20 0 20\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump dump = zarntest::parseAidaDump(run.dump());
    const zarntest::AidaObject& twice = dump.at("/Histograms/twice");
    // In the first record, x 0.5, 1.5 and 7 give twice 1, 3 and 14, filling 0,1, 0,3 and 2,14 with
    // 2.5-wide x bins and 1-wide y bins; the two records give six entries.
    EXPECT_EQ(header("twice", 6, 0, "bins=4 lower=0 upper=10", "bins=20 lower=0 upper=20"), twice.header);
    EXPECT_EQ(bins({"0,1 entries=1", "0,3 entries=2", "1,5 entries=1", "2,14 entries=1", "3,16 entries=1"}),
              twice.linesOf("bin"));
    run.expectRunsWithoutTestAida(flow);
}

TEST(Yurlen, RecordInputIgnoresValuesThatAreNoRecords) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tvalues \"1 2 3\"\n"
        "Yurlen h\n"
        "\ttavrel src raw\n"
        "\txfill \"x\"\n" + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // One message for the run, though src sends three values.
    EXPECT_EQ(std::vector<std::string>{"h: Input tavrel takes Tavrels only, ignoring a value of type 18."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "h: Input"));
    // h still exists, with no entries.
    EXPECT_EQ(0u, zarntest::parseAidaDump(run.dump()).at("/Histograms/h").header.find("title=\"h\" entries=0 extra=0"));
    run.expectRunsWithoutTestAida(flow);
}

// Without the test AIDA system Yurlen still reports bad values; it is
// initialised only where there is a histogram factory.
TEST(Yurlen, LogsTheSameWithTheBuiltInAidaSystemAndWithoutAny) {
    // At index 0, x 1 and a NaN y log fillY and fillXY. At index 1, the NaN x logs fillX, and y 2
    // then fills with x 1. No dump is added, since nothing is parsed.
    const std::string flow =
        "SendLists src\n\torder \"channels xs ys\"\n"
        "\txs \"1 nan\"\n"
        "\tys \"nan 2\"\n"
        "Yurlen h\n"
        "\txfill src x\n"
        "\tyfill src y\n"
        "\txyfill src y\n";
    for (Aida aida : {Aida::Castrine, Aida::None}) {
        zarntest::FlowRun run(zarntest::testAidaRun());
        // options.with chooses the AIDA system of this run.
        zarntest::ChildResult result = run.runFlow(flow, run.options.with(aida));
        zarntest::expectEndedWell(result);
        EXPECT_EQ((std::vector<std::string>{"h: NaN in Yurlen::fillY", "h: NaN in Yurlen::fillXY",
                                            "h: NaN in Yurlen::fillX"}),
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "h: NaN"));
        EXPECT_EQ(aida == Aida::Castrine ? 1u : 0u,
                  zarntest::linesMatching(result.out, zarntest::Match::Part, "h initialized.").size());
        // h is deleted in both runs, whether it was initialised or not.
        EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "h deleted").size());
    }
}

}  // namespace
