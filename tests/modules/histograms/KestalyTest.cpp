// Kestaly under torvask with the test AIDA system: scripted records from
// MbRecords fill groups of histograms per cut; paths, names, titles,
// annotations, adopted binnings, the trash folder and the removal of
// emptied folders are read back from the test AIDA system's dumps. Every
// flow runs again with the built-in AIDA system and with none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AidaDump.h"
#include "EventFileBytes.h"
#include "FlowRun.h"

namespace {

using zarntest::Aida;

// Every flow ends with this dumper, which writes the tree to dump.txt when src reports done.
const std::string kDumpAtDone = "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";

std::string kestaly(const std::string& name, const std::string& lines) {
    // Connects fevent to src's Tavrel output; each further line must start with a tab to belong to
    // this module.
    return "Kestaly " + name + "\n\tfevent src Tavrel\n" + lines;
}

// energy binned 20 from 0 to 10; two labelled bool cuts.
const std::string kCutRecords =
    "MbRecords src\n"
    "\tproperty \"energy 25 20 0 10 Energy deposit\"\n"
    "\tproperty \"good 8 0 0 0 Good ones\"\n"
    "\tproperty \"bad 8 0 0 0 Bad ones\"\n"
    "\trecord \"energy=1,2 good=1\"\n"
    "\trecord \"energy=3 bad=1\"\n"
    "\trecord \"energy=4 good=1 bad=1\"\n"
    "\trecord \"energy=5\"\n";

TEST(Kestaly, OneHistogramPerCutFilledByTheRecordsWhoseCutHolds) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        kCutRecords + kestaly("k", "\tcuts \"good bad\"\n\thistos \"E\"\n\tE \"energy/2 | Energy\"\n") + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Each lifecycle message appears exactly once for k.
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "k instantiated").size());
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "k initialized.").size());
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "k deleted").size());
    // No message prefixed by k, so neither cut nor description was refused.
    EXPECT_EQ(std::vector<std::string>{}, zarntest::linesMatching(result.out, zarntest::Match::Part, "k: "));
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // Without path inputs each histogram is named after the description and the cut, in cut order.
    EXPECT_EQ((std::vector<std::string>{"/Histograms/E_good", "/Histograms/E_bad"}), tree.below("/Histograms/"));

    const zarntest::AidaObject& good = tree.at("/Histograms/E_good");
    EXPECT_EQ("Energy [Good ones]", good.title);
    // The property's 20 bins divided by 2, adopted at the announcement.
    EXPECT_EQ("bins=10 lower=0 upper=10", good.binning);
    // good holds for the first and third records, so energies 1, 2 and 4 each fill one bin.
    EXPECT_EQ((std::map<std::string, int>{{"1", 1}, {"2", 1}, {"4", 1}}), good.bins);
    // Only the first cut's histogram names the others to overlay, one path per line.
    EXPECT_EQ("/Histograms/E_bad\n", good.note("Overlay"));
    EXPECT_EQ("energy", good.note("Title-X"));
    EXPECT_EQ("Counts", good.note("Title-Y"));

    const zarntest::AidaObject& bad = tree.at("/Histograms/E_bad");
    EXPECT_EQ("Energy [Bad ones]", bad.title);
    // bad holds for the second and third records: energies 3 and 4.
    EXPECT_EQ((std::map<std::string, int>{{"3", 1}, {"4", 1}}), bad.bins);
    EXPECT_EQ("<none>", bad.note("Overlay"));

    // The histograms made from the description, before the binning was
    // adopted, went to the trash.
    EXPECT_EQ("bins=100 lower=0 upper=100", tree.at("/.Trash/E_good").binning);
    // The trashed copies carry the bare title, without the cut label in brackets.
    EXPECT_EQ("Energy", tree.at("/.Trash/E_bad").title);

    // Deleting the module moves its histograms to the trash and removes the
    // folder that this empties.
    zarntest::AidaDump atExit = zarntest::parseAidaDump(run.exitDump());
    EXPECT_FALSE(atExit.hasFolder("/Histograms"));
    // ~1 because the names without suffix are taken by the earlier trashed pair; 3 and 2 are the
    // entries counted above.
    EXPECT_EQ(3, atExit.at("/.Trash/E_good~1").entries);
    EXPECT_EQ(2, atExit.at("/.Trash/E_bad~1").entries);
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, PathTemplatesPlaceEachCutsHistograms) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    // path1 is absolute, path2 relative and lands under /Histograms, path3 has a second %s that
    // stays as written.
    const std::string flow =
        kCutRecords +
        kestaly("k",
                "\tcuts \"good bad *\"\n"
                "\tpath1 \"/Sel/%s/good\"\n"
                "\tpath2 \"sub/%s_b\"\n"
                "\tpath3 \"%s_all%s\"\n"
                "\thistos \"E\"\n"
                "\tE \"energy,6,0,6\"\n") +
        kestaly("plain", "\thistos \"P\"\n\tP \"energy,6,0,6\"\n") + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // "*" is looked up like any property name.
    EXPECT_EQ(2u, zarntest::linesMatching(result.out, zarntest::Match::Part, "FlowProperty * not found.").size())
        << result.out;
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // /Sel/E/good is outside /Histograms; only the first %s of path3 is replaced, giving E_all%s.
    EXPECT_EQ((std::vector<std::string>{"/Histograms/sub/E_b", "/Histograms/E_all%s", "/Histograms/P_*"}),
              tree.below("/Histograms/"));
    const zarntest::AidaObject& good = tree.at("/Sel/E/good");
    // Without a title of its own the description takes the property's label.
    EXPECT_EQ("Energy deposit [Good ones]", good.title);
    EXPECT_EQ("Energy deposit", good.note("Title-X"));
    // The overlay lists the other two cuts' histograms in cut order.
    EXPECT_EQ("/Histograms/sub/E_b\n/Histograms/E_all%s\n", good.note("Overlay"));
    // good holds for energies 1, 2 and 4.
    EXPECT_EQ(3, good.entries);
    EXPECT_EQ("Energy deposit [Bad ones]", tree.at("/Histograms/sub/E_b").title);
    // "*" holds for every record; its label counts as empty.
    EXPECT_EQ("Energy deposit", tree.at("/Histograms/E_all%s").title);
    // All five energies, 1 to 5, are counted.
    EXPECT_EQ(5, tree.at("/Histograms/E_all%s").entries);
    // Without cuts and paths the default template names the histogram.
    EXPECT_EQ(5, tree.at("/Histograms/P_*").entries);
    // With no other cut the overlay is empty.
    EXPECT_EQ("", tree.at("/Histograms/P_*").note("Overlay"));

    // At exit both modules' histograms have been trashed and the folders they emptied removed.
    zarntest::AidaDump atExit = zarntest::parseAidaDump(run.exitDump());
    EXPECT_FALSE(atExit.hasFolder("/Sel"));
    EXPECT_FALSE(atExit.hasFolder("/Histograms"));
    // The trashed histogram keeps only the last part of its path, good.
    EXPECT_TRUE(atExit.has("/.Trash/good"));
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, TwoDimensionalHistogramsAdoptTheBinningsTheyLack) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"x 21 0 0 0\"\n"
        "\tproperty \"y 24 10 0 20 Why\"\n"
        "\tproperty \"w 20\"\n"
        "\trecord \"x=1,2 y=3,15 w=5,6\"\n"
        "\trecord \"x=1,2 y=3 w=7\"\n"
        "\trecord \"x=3 y=18 w=8\"\n" +
        kestaly("k",
                "\tcuts \"*\"\n"
                "\tpath \"/G/%s\"\n"
                "\thistos \"XY XW\"\n"
                "\tXY \"x,50,0,10 y\"\n"
                "\tXW \"x,5,0,10 w/2 | titled\"\n") +
        kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // XY gives x its own binning but none for y, so y adopts the property's 10 bins from 0 to 20.
    const zarntest::AidaObject& xy = tree.at("/G/XY");
    // Two descriptions in XY make a 2D histogram.
    EXPECT_EQ("IHistogram2D", xy.type);
    EXPECT_EQ("x:bins=50 lower=0 upper=10 y:bins=10 lower=0 upper=20", xy.binning);
    // Before adoption y had 100 bins from 0 to 100 and the title used the name y rather than the
    // label Why.
    EXPECT_EQ("x:bins=50 lower=0 upper=10 y:bins=100 lower=0 upper=100", tree.at("/.Trash/XY").binning);
    EXPECT_EQ("y vs x", tree.at("/.Trash/XY").title);
    EXPECT_EQ("Why vs x", xy.title);
    EXPECT_EQ("x", xy.note("Title-X"));
    EXPECT_EQ("Why", xy.note("Title-Y"));
    // Lists of different lengths fill nothing.
    EXPECT_EQ(3, xy.entries);
    // Pairs from the first record, (1,3) and (2,15), and from the third, (3,18); x bins are 0.2
    // wide and y bins 2 wide, so (1,3) lands in bins 5 and 1.
    EXPECT_EQ((std::map<std::string, int>{{"5,1", 1}, {"10,7", 1}, {"15,9", 1}}), xy.bins);

    // w offers no binning, so nothing is adopted and nothing recreated; the
    // divisor never applies.
    const zarntest::AidaObject& xw = tree.at("/G/XW");
    // x keeps its own 5 bins; y keeps 100 bins from 0 to 100, the same as the trashed XY before
    // adoption.
    EXPECT_EQ("x:bins=5 lower=0 upper=10 y:bins=100 lower=0 upper=100", xw.binning);
    // A title after | replaces the generated one, and the cut * adds no label.
    EXPECT_EQ("titled", xw.title);
    EXPECT_EQ("w", xw.note("Title-Y"));
    // Two pairs from the first record and one from the third; the second record's lengths differ.
    EXPECT_EQ(3, xw.entries);
    EXPECT_FALSE(tree.has("/.Trash/XW"));
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, DescriptionsThatMakeNoHistogramSayWhy) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"a 25 4 0 4\"\n"
        "\trecord \"a=1\"\n" +
        kestaly("k",
                "\tcuts \"*\"\n"
                "\tpath \"/D/%s\"\n"
                "\thistos \"One Three None Empty Quiet Flat Div Huge\"\n"
                "\tOne \"a\"\n"
                "\tThree \"a a a\"\n"
                "\tNone \"| just a title\"\n"
                "\tEmpty \"\"\n"
                "\tFlat \"a,10,5,5\"\n"
                "\tDiv \"a/0 a/x\"\n"
                "\tHuge \"a,3000,0,1 a,3000,0,1\"\n") +
        kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // The input Quiet gets no description: replacing the inputs says nothing.
    EXPECT_EQ(
        (std::vector<std::string>{
            "k: Cannot create histogram Three with dimension > 2", "k: Cannot create histogram None with no parameters",
            "k: Cannot create histogram Empty with no parameters", "k: Not enough binning information for Flat.",
            "k: Bin divisor /0 refused.", "k: Bin divisor /x refused.",
            "k: Cannot create histogram Huge with more than 4194304 bins"}),
        zarntest::linesMatching(result.out, zarntest::Match::Part, "k: "));
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // Only One and Div were made; Div keeps a's 4 bins on both axes since both divisors were
    // refused.
    EXPECT_EQ((std::vector<std::string>{"/D/One", "/D/Div"}), tree.below("/D/"));
    EXPECT_EQ(1, tree.at("/D/One").entries);
    EXPECT_EQ("x:bins=4 lower=0 upper=4 y:bins=4 lower=0 upper=4", tree.at("/D/Div").binning);
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, ListTypesFormulasAndScalarsAsValues) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"s 20 10 0 10\"\n"
        "\tproperty \"i 21 10 0 10\"\n"
        "\tproperty \"f 24 10 0 10\"\n"
        "\tproperty \"d 10 10 0 10\"\n"
        "\tproperty \"on 8\"\n"
        "\tformula \"twice = i * 2\"\n"
        "\trecord \"s=1,2 i=3 f=4.5 d=5 on=1\"\n"
        "\trecord \"s=6 i=7,8 f= d=9 on=0\"\n" +
        kestaly("k",
                "\tcuts \"on\"\n"
                "\tpath \"/T/%s\"\n"
                "\thistos \"S I F D Twice\"\n"
                "\tS \"s\"\n"
                "\tI \"i\"\n"
                "\tF \"f\"\n"
                "\tD \"d\"\n"
                "\tTwice \"twice\"\n") +
        kestaly("all", "\tcuts \"*\"\n\tpath \"/A/%s\"\n\thistos \"I\"\n\tI \"i\"\n") + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // Only the first record has on set, so only its values fill /T histograms: s gives 1 and 2, i
    // gives 3, f's 4.5 falls in bin 4.
    EXPECT_EQ((std::map<std::string, int>{{"1", 1}, {"2", 1}}), tree.at("/T/S").bins);
    EXPECT_EQ((std::map<std::string, int>{{"3", 1}}), tree.at("/T/I").bins);
    EXPECT_EQ((std::map<std::string, int>{{"4", 1}}), tree.at("/T/F").bins);
    // d fills nothing, counted neither in range nor as extra.
    EXPECT_EQ(0, tree.at("/T/D").entries + tree.at("/T/D").extra);
    // The formula is evaluated for each record; its binning is derived from i.
    EXPECT_EQ("bins=10 lower=0 upper=20", tree.at("/T/Twice").binning);
    // 6 = 3 × 2; with 10 bins of width 2 from 0 to 20 it lands in bin 3.
    EXPECT_EQ((std::map<std::string, int>{{"3", 1}}), tree.at("/T/Twice").bins);
    // Under * both records count: 3, then 7 and 8.
    EXPECT_EQ((std::map<std::string, int>{{"3", 1}, {"7", 1}, {"8", 1}}), tree.at("/A/I").bins);
    run.expectRunsWithoutTestAida(flow);
}

// Lists of unsigned 64-bit numbers are no values to fill from; a list of
// double beside them fills.
TEST(Kestaly, ListsOfUnsigned64BitNumbersFillNothing) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    zarntest::EventFile file;
    file.declare("u", vorn_vector_uint64, 10, 0, 10);
    file.declare("d", vorn_vector_double, 10, 0, 10);
    std::vector<unsigned long> u = {1, 2};
    std::vector<double> d = {3, 4};
    // Each declared property gets one value, in declaration order, before the record ends.
    file.value(&u);
    file.value(&d);
    file.endRecord();
    file.save(run.path("events.fevent"));
    // Ambrel reads the saved file and the dumper fires at its eof rather than at done.
    const std::string flow = "Ambrel src\n\tfilename \"events.fevent\"\n" +
                             kestaly("k", "\tpath \"/T/%s\"\n\thistos \"U D\"\n\tU \"u\"\n\tD \"d\"\n") +
                             "AnDump dump\n\tat src eof\n\tfile \"dump.txt\"\n";
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // u yields no entry at all while d in the same record fills 3 and 4.
    EXPECT_EQ(0, tree.at("/T/U").entries + tree.at("/T/U").extra);
    EXPECT_EQ((std::map<std::string, int>{{"3", 1}, {"4", 1}}), tree.at("/T/D").bins);
}

TEST(Kestaly, CutsThatAreNoBoolOrAbsentNeverHold) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"e 25 10 0 10\"\n"
        "\tproperty \"n 7\"\n"
        "\trecord \"e=1 n=1\"\n"
        "\trecord \"e=2 n=256\"\n" +
        kestaly("k", "\tcuts \"n nothere\"\n\tpath1 \"/C/%s_n\"\n\tpath2 \"/C/%s_x\"\n\thistos \"E\"\n\tE \"e\"\n") +
        kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    // Only n is reported by k; the missing property is reported once by the lookup.
    EXPECT_EQ(std::vector<std::string>{"k: Cut property n is not a bool."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "k: "));
    EXPECT_EQ(1u, zarntest::linesMatching(result.out, zarntest::Match::Part, "FlowProperty nothere not found.").size());
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // Neither cut holds for either record, so both histograms exist but stay empty.
    EXPECT_EQ(0, tree.at("/C/E_n").entries);
    EXPECT_EQ(0, tree.at("/C/E_x").entries);
    // An absent cut property is named by its path in the title; one without
    // a label adds nothing.
    EXPECT_EQ("e [nothere]", tree.at("/C/E_x").title);
    EXPECT_EQ("e", tree.at("/C/E_n").title);
    run.expectRunsWithoutTestAida(flow);
}

// A bool cut property that exists without a value never holds: its
// histogram stays empty while another cut's fills, and nothing crashes.
TEST(Kestaly, ACutPropertyWithoutAValueNeverHolds) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"e 25 10 0 10\"\n"
        "\tproperty \"ok 8\"\n"
        "\tvalueless \"empty 8 0 0 0 Empty\"\n"
        "\trecord \"e=1 ok=1 empty=1\"\n"
        "\trecord \"e=2 ok=1\"\n" +
        kestaly("k", "\tcuts \"empty ok\"\n\tpath1 \"/V/%s_empty\"\n\tpath2 \"/V/%s_ok\"\n\thistos \"E\"\n\tE \"e\"\n") +
        kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(std::vector<std::string>{}, zarntest::linesMatching(result.out, zarntest::Match::Part, "k: "));
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    EXPECT_EQ(0, tree.at("/V/E_empty").entries);
    EXPECT_EQ("e [Empty]", tree.at("/V/E_empty").title);
    // Both records have ok set, so E_ok counts energies 1 and 2, while the empty cut's histogram,
    // titled by its label, has none.
    EXPECT_EQ((std::map<std::string, int>{{"1", 1}, {"2", 1}}), tree.at("/V/E_ok").bins);
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, ARecordFromAnotherObjectIsLookedUpAgain) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "MbRecords src\n"
        "\tproperty \"e 25 10 0 10\"\n"
        "\tproperty \"ok 8\"\n"
        "\trecord \"e=1 ok=1\"\n"
        "\trecord \"@ e=7 ok=1\"\n"
        "\trecord \"e=8 ok=0\"\n" +
        kestaly("k", "\tcuts \"ok\"\n\tpath \"/R/%s\"\n\thistos \"E\"\n\tE \"e\"\n") + kDumpAtDone;
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    zarntest::AidaDump tree = zarntest::parseAidaDump(run.dump());
    // The first record and the one written with @ have ok set; the third does not, so 8 is not
    // counted.
    EXPECT_EQ((std::map<std::string, int>{{"1", 1}, {"7", 1}}), tree.at("/R/E").bins);
    run.expectRunsWithoutTestAida(flow);
}

TEST(Kestaly, ValuesThatAreNoRecordsAreIgnoredWithOneLine) {
    zarntest::FlowRun run(zarntest::testAidaRun());
    const std::string flow =
        "SendLists src\n"
        "\tvalues \"1 2 3\"\n"
        "Kestaly k\n"
        "\tfevent src raw\n"
        "\thistos \"E\"\n"
        "\tE \"e\"\n"
        "AnDump dump\n\tat src done\n\tfile \"dump.txt\"\n";
    zarntest::ChildResult result = run.runFlow(flow);
    zarntest::expectEndedWell(result);
    EXPECT_EQ(std::vector<std::string>{"k: Input fevent takes Tavrels only, ignoring a value of type 18."},
              zarntest::linesMatching(result.out, zarntest::Match::Part, "k: "));
    // k still makes E_* under the default path, and it stays empty.
    EXPECT_EQ(0, zarntest::parseAidaDump(run.dump()).at("/Histograms/E_*").entries);
    run.expectRunsWithoutTestAida(flow);
}

}  // namespace
