// Ostrevin: XSLT stylesheets applied to XML texts under torvask.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "XmlFlow.h"

namespace {

using namespace zarntest;

// Every generated stylesheet carries this namespace declaration; without it the xsl: prefix is
// unbound and the root is not an XSLT element.
const std::string kXslNamespace = "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"";

// A stylesheet of version 1.0 with this root element and content.
std::string stylesheet(const std::string& content, const std::string& root = "xsl:stylesheet",
                       const std::string& version = "1.0") {
    // Concatenates root, version, namespace and content, so stylesheet("X") gives <xsl:stylesheet
    // version="1.0" xmlns:xsl=...>X</xsl:stylesheet>. Passing "xsl:transform" checks the alias
    // root, and version "1.1" allows xsl:document.
    return "<" + root + " version=\"" + version + "\" " + kXslNamespace + ">" + content + "</" + root + ">";
}

const std::string kTextOutput = "<xsl:output method=\"text\"/>";
// Root template that prints /r/name; applied to kNameDocument it yields World.
const std::string kShowName = "<xsl:template match=\"/\"><xsl:value-of select=\"/r/name\"/></xsl:template>";
const std::string kNameDocument = "<?xml version=\"1.0\"?><r><name>World</name></r>";

class OstrevinTest : public FlowRunTest {
protected:
    // These options become the fixture's `options`, which the recursion and time tests extend with
    // limitedBy and withEnv for a single run.
    OstrevinTest() : FlowRunTest(RunOptions().endingWell()) {}
};

// The stylesheet style.xsl on Ostrevin's XSLTtext and the files `inputs`
// on its XMLtext, one per step, the results on a Display.
std::string transformFlow(int steps, const std::string& inputs) {
    // The style and xml feeds each send their next file per step, and the module's two inputs take
    // their text. With steps 1 only the first file of each feed is used.
    return stepperWithoutPause(steps) + feed("style", "style.xsl") + feed("xml", inputs) +
           module("Ostrevin", "ostrevin", {"XSLTtext style text", "XMLtext xml text"}) + display("ostrevin output");
}

// What Ostrevin sends for `style` applied to `document`, as the Display shows it.
std::string transformOnce(FlowRun& test, const std::string& style, const std::string& document) {
    // Fixed file names, so each call overwrites the files of the previous case.
    test.write("style.xsl", style);
    test.write("in.xml", document);
    // runSection with Edges::Dropped keeps only the display's lines, each sent value as "[value]"
    // plus a newline; a run that sends nothing gives "".
    return runSection(test.runFlow(transformFlow(1, "in.xml")).out, Edges::Dropped);
}

TEST_F(OstrevinTest, SendsTextOrTheSerialisedDocumentByOutputMethod) {
    // Only the "text method from an import" case reads base.xsl, whose text output method must
    // carry over to the importing sheet.
    write("base.xsl", stylesheet(kTextOutput));
    const struct {
        const char* what;
        std::string style;
        std::string shown;
    } cases[] = {
        {"text method", stylesheet(kTextOutput + kShowName), "[World]\n"},
        {"no output element",
         stylesheet("<xsl:template match=\"/\"><greeting><xsl:value-of select=\"/r/name\"/></greeting></xsl:template>"),
         "[<?xml version=\"1.0\"?>\n<greeting>World</greeting>\n]\n"},
        // The document dump does not follow the other output settings.
        {"xml method with settings",
         stylesheet("<xsl:output method=\"xml\" indent=\"yes\" omit-xml-declaration=\"yes\"/>"
                    "<xsl:template match=\"/\"><a><b><xsl:value-of select=\"/r/name\"/></b></a></xsl:template>"),
         "[<?xml version=\"1.0\"?>\n<a><b>World</b></a>\n]\n"},
        {"xsl:transform root", stylesheet(kTextOutput + kShowName, "xsl:transform"), "[World]\n"},
        {"text method from an import", stylesheet("<xsl:import href=\"base.xsl\"/>" + kShowName), "[World]\n"},
        // Unescaped output stands in text nodes of its own.
        {"escaped and unescaped text",
         stylesheet(kTextOutput +
                    "<xsl:template match=\"/\">a<xsl:value-of select=\"/r/name\" disable-output-escaping=\"yes\"/>"
                    "b<xsl:text>c</xsl:text><xsl:value-of select=\"/r/name\"/></xsl:template>"),
         "[aWorldbcWorld]\n"},
        {"text method, empty result", stylesheet(kTextOutput + "<xsl:template match=\"/\"/>"), ""},
        // The text output holds the text nodes only, those inside elements too.
        {"comments and processing instructions",
         stylesheet(kTextOutput +
                    "<xsl:template match=\"/\">a<xsl:comment>C</xsl:comment>b"
                    "<xsl:processing-instruction name=\"pi\">P</xsl:processing-instruction>c</xsl:template>"),
         "[abc]\n"},
        {"elements, attributes and comments inside them",
         stylesheet(kTextOutput +
                    "<xsl:template match=\"/\">x<e at=\"A\">y<f><xsl:comment>C</xsl:comment>z</f></e>"
                    "<g/><xsl:value-of select=\"/r/name\"/></xsl:template>"),
         "[xyzWorld]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share kNameDocument, so each expected result differs only by its stylesheet.
        EXPECT_EQ(c.shown, transformOnce(*this, c.style, kNameDocument));
    }
}

// A template that calls itself ends at the library's depth limit, with its
// error line, on a 1 MiB stack as on a large one; nothing is sent.
TEST_F(OstrevinTest, EndlessRecursionEndsWithTheLibrarysLineOnASmallStack) {
    // The loop template passes n + 1 to itself with no stopping test, so only a depth limit ends
    // it.
    write("style.xsl", stylesheet(kTextOutput +
                                  "<xsl:template name=\"loop\"><xsl:param name=\"n\" select=\"0\"/>"
                                  "<xsl:call-template name=\"loop\"><xsl:with-param name=\"n\" select=\"$n + 1\"/>"
                                  "</xsl:call-template></xsl:template>"
                                  "<xsl:template match=\"/\"><xsl:call-template name=\"loop\"/></xsl:template>"));
    // The document's content is irrelevant because the root template calls loop for any input.
    write("in.xml", "<r/>");
    for (const char* limits : {"ulimit -s 1024", "ulimit -s unlimited"}) {
        SCOPED_TRACE(limits);
        // The unlimited case is skipped when stackLimitReachable(0) is false, leaving the 1 MiB
        // run as the only check.
        if (std::string(limits) == "ulimit -s unlimited" && !stackLimitReachable(0)) continue;
        ChildResult result = runFlow(transformFlow(1, "in.xml"), options.limitedBy(limits));
        // Status 0 means the flow itself survives the failed transform; a failure message shows
        // the signal and stderr.
        EXPECT_EQ(0, result.exitStatus) << result.termSignal << result.err;
        // find returns 0 only when stderr begins with this line, so no other message may come
        // first.
        EXPECT_EQ(0u, result.err.find("runtime error: element call-template\n")) << result.err;
        EXPECT_EQ("", runSection(result.out, Edges::Dropped));
    }
}

TEST_F(OstrevinTest, TransformsEveryValueAndIgnoresThoseBeforeTheStylesheet) {
    write("style.xsl", stylesheet(kTextOutput + kShowName));
    write("a.xml", "<r><name>a</name></r>");
    write("b.xml", "<r><name>b</name></r>");
    // The first step has no stylesheet to send.
    std::string flow = stepperWithoutPause(3) + feed("style", "missing.xsl style.xsl") + feed("xml", "a.xml b.xml") +
                       module("Ostrevin", "ostrevin", {"XSLTtext style text", "XMLtext xml text"}) +
                       display("ostrevin output");
    ChildResult result = runFlow(flow);
    // The bracketed lines appear in the order the module sent them, b before a.
    EXPECT_EQ("[b]\n[a]\n", runSection(result.out, Edges::Dropped));
    // Both lifecycle lines must be present, so the module is created and destroyed within one run.
    EXPECT_NE(std::string::npos, result.out.find("ostrevin instantiated\n"));
    EXPECT_NE(std::string::npos, result.out.find("ostrevin deleted\n"));
}

// Whatever fails sends nothing and the next value is transformed as usual.
TEST_F(OstrevinTest, BadStylesheetsAndDocumentsSendNothing) {
    write("good.xsl", stylesheet(kTextOutput + kShowName));
    // The template start tag is never closed, so this file fails to parse.
    write("broken.xsl", "<xsl:stylesheet version=\"1.0\" " + kXslNamespace + "><xsl:template");
    // Well-formed XML whose root is not an XSLT element.
    write("plain.xsl", "<r><name>not a stylesheet</name></r>");
    // Calls a function the processor does not know, so evaluation fails.
    write("unknown.xsl", stylesheet("<xsl:template match=\"/\"><xsl:value-of select=\"nosuch(1)\"/></xsl:template>"));
    // terminate="yes" aborts the transform from inside.
    write("stops.xsl",
          stylesheet("<xsl:template match=\"/\"><xsl:message terminate=\"yes\">stop</xsl:message></xsl:template>"));
    write("empty.xsl", "");
    write("good.xml", kNameDocument);
    write("broken.xml", "<r><name>World</name>");
    write("empty.xml", "");
    // Step by step: five bad stylesheets with good.xml, then good.xsl with the unclosed
    // broken.xml, then with empty.xml, then the one good pair on step 8.
    std::string styles = "broken.xsl plain.xsl unknown.xsl stops.xsl empty.xsl good.xsl good.xsl good.xsl";
    std::string documents = "good.xml good.xml good.xml good.xml good.xml broken.xml empty.xml good.xml";
    std::string flow = stepperWithoutPause(8) + feed("style", styles) + feed("xml", documents) +
                       module("Ostrevin", "ostrevin", {"XSLTtext style text", "XMLtext xml text"}) +
                       display("ostrevin output");
    // Only the last step pairs good.xsl with good.xml.
    ChildResult result = runFlow(flow);
    // One line from step 8 shows that none of the seven earlier failures blocked later values.
    EXPECT_EQ("[World]\n", runSection(result.out, Edges::Dropped));
}

// One transformation in the zone `tz`; the "currenttime" parameter as sent.
std::string currentTimeIn(FlowRun& test, const std::string& tz) {
    // The parameter has no default, so whatever is printed is the value the module passes in.
    test.write("style.xsl", stylesheet("<xsl:param name=\"currenttime\"/>" + kTextOutput +
                                       "<xsl:template match=\"/\"><xsl:value-of select=\"$currenttime\"/>"
                                       "</xsl:template>"));
    test.write("in.xml", "<r/>");
    // TZ in the child's environment makes its local time follow the given POSIX zone.
    return runSection(test.runFlow(transformFlow(1, "in.xml"), test.options.withEnv({"TZ=" + tz})).out, Edges::Dropped);
}

TEST_F(OstrevinTest, CurrentTimeIsTheLocalTimeWithItsOffset) {
    const struct {
        const char* tz;  // POSIX zones: the sign is the opposite of the offset's
        const char* offset;
        // Minutes east of UTC, used to turn the shown local time back into a moment.
        int offsetMinutes;
    } cases[] = {
        {"UTC0", "+00:00", 0},         {"CET-1", "+01:00", 60},      {"IST-5:30", "+05:30", 330},
        {"TOT-13", "+13:00", 13 * 60}, {"NST3:30", "-03:30", -210}, {"SST11", "-11:00", -660},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // before and after bracket the run, so the stamp must fall between them.
        std::time_t before = std::time(nullptr);
        std::string shown = currentTimeIn(*this, c.tz);
        std::time_t after = std::time(nullptr);
        std::tm local{};
        char sign = 0;
        int hours = 0, minutes = 0, consumed = 0;
        // The format demands [YYYY-MM-DDThh:mm:ss±hh:mm] and a newline; nine fields are assigned,
        // since %n is not counted.
        ASSERT_EQ(9, std::sscanf(shown.c_str(), "[%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d]\n%n", &local.tm_year, &local.tm_mon,
                                 &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec, &sign, &hours,
                                 &minutes, &consumed))
            << shown;
        // consumed equals the length only when nothing follows the newline.
        EXPECT_EQ(shown.size(), static_cast<size_t>(consumed)) << shown;
        // The 19 characters after the bracket are the date and time; what follows must be exactly
        // the expected offset, e.g. "+05:30" for IST-5:30.
        EXPECT_EQ("[" + shown.substr(1, 19) + c.offset + "]\n", shown);
        // The stamp names the moment of the run.
        local.tm_year -= 1900;
        local.tm_mon -= 1;
        // timegm reads the fields as UTC, so the offset is subtracted: 12:00 shown with +05:30
        // (330 minutes) is 06:30 UTC.
        std::time_t stamped = timegm(&local) - c.offsetMinutes * 60;
        // One second of slack on each side, since std::time truncates to whole seconds.
        EXPECT_LE(before - 1, stamped);
        EXPECT_GE(after + 1, stamped);
    }
}

TEST_F(OstrevinTest, StylesheetsReachNoNetworkAndWriteNoFiles) {
    // Any connection to the listener's address is recorded, and url() names paths on it.
    Listener listener;
    write("local.xml", "<r><name>local</name></r>");
    const struct {
        const char* what;
        std::string style;
        std::string shown;
    } cases[] = {
        {"document() from the network",
         stylesheet(kTextOutput + "<xsl:template match=\"/\">[<xsl:value-of select=\"document('" +
                    listener.url("doc.xml") + "')/r/name\"/>]</xsl:template>"),
         ""},
        {"import from the network", stylesheet("<xsl:import href=\"" + listener.url("style.xsl") + "\"/>" + kShowName),
         ""},
        {"document() of a local file",
         stylesheet(kTextOutput +
                    "<xsl:template match=\"/\"><xsl:value-of select=\"document('local.xml')/r/name\"/></xsl:template>"),
         "[local]\n"},
        {"xsl:document", stylesheet("<xsl:template match=\"/\"><xsl:document href=\"written.txt\" method=\"text\">"
                                    "x</xsl:document>done</xsl:template>",
                                    "xsl:stylesheet", "1.1"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown, transformOnce(*this, c.style, kNameDocument));
        // Checked after every case, so any single case that reaches the network fails here.
        EXPECT_FALSE(listener.wasContacted());
    }
    // written.txt must have no content, since xsl:document must not create it.
    EXPECT_EQ("", read("written.txt"));
    // The work directory holds exactly the flow file and the three inputs, so no other file was
    // written either.
    EXPECT_EQ((std::vector<std::string>{"flow.mivet", "in.xml", "local.xml", "style.xsl"}),
              listDir(work));
}

// Entities that would grow without bound end the parse, in the document
// as in the stylesheet.
TEST_F(OstrevinTest, EntityBombsSendNothing) {
    std::string entities = "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    std::string previous = "a";
    // Levels b to k each repeat the previous entity ten times, so &k; would expand to 10^10 copies
    // of a's text.
    for (char level = 'b'; level <= 'k'; ++level) {
        std::string name(1, level);
        entities += "<!ENTITY " + name + " \"";
        for (int i = 0; i < 10; ++i) entities += "&" + previous + ";";
        entities += "\">";
        previous = name;
    }
    // The bomb sits in the document's internal subset, referenced from /r/name.
    write("bomb.xml", "<?xml version=\"1.0\"?><!DOCTYPE r [" + entities + "]><r><name>&k;</name></r>");
    write("good.xml", kNameDocument);
    write("style.xsl", stylesheet(kTextOutput + kShowName));
    // The same entities in the stylesheet's own DOCTYPE, referenced from template text.
    write("bomb.xsl", "<?xml version=\"1.0\"?><!DOCTYPE xsl:stylesheet [" + entities + "]>" +
                          stylesheet(kTextOutput + "<xsl:template match=\"/\">&k;</xsl:template>"));
    // Step 1 pairs style.xsl with bomb.xml, step 2 the good pair, step 3 bomb.xsl with good.xml;
    // only step 2 may show a line.
    std::string flow = stepperWithoutPause(3) + feed("style", "style.xsl style.xsl bomb.xsl") +
                       feed("xml", "bomb.xml good.xml good.xml") +
                       module("Ostrevin", "ostrevin", {"XSLTtext style text", "XMLtext xml text"}) +
                       display("ostrevin output");
    EXPECT_EQ("[World]\n", runSection(runFlow(flow).out, Edges::Dropped));
}

}  // namespace
