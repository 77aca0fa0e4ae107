// Formula definitions: name and label, the diagnostic check's messages, the
// fields that the formula splitter yields, and how the splitter is run.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "ChildProcess.h"
#include "StartSignals.h"
#include "TextNumbers.h"
#include "formulaSplitter.h"
#include "EventFixtures.h"

namespace {

// The fields that differ from their defaults, in key order.
std::string describe(const formulaParser& parser) {
    // Builds "key=value" pairs joined by "; ", one for each field that differs from the value
    // compared below. A parser with every field at that value therefore yields an empty string,
    // and the order of the checks fixes the key order in the tables.
    std::string text;
    auto add = [&text](const char* key, const std::string& value) {
        // The separator goes before every pair but the first, so adding Factor=2 and then Label=E
        // gives "Factor=2; Label=E".
        text += text.empty() ? "" : "; ";
        text += std::string(key) + "=" + value;
    };
    // Joins a container's elements with commas and no spaces, so a Map of 1, 2 and 3 gives "1,2,3"
    // and Arguments a and b give "a,b".
    auto list = [](const auto& values) {
        std::string joined;
        for (const auto& value : values) {
            if (!joined.empty()) joined += ",";
            // if constexpr drops the branch not taken at compile time. Strings are appended as
            // they are, and vorn::toText is instantiated only for the other element types.
            if constexpr (std::is_same<std::decay_t<decltype(value)>, std::string>::value) {
                joined += value;
            } else {
                joined += vorn::toText(value);
            }
        }
        return joined;
    };
    if (!parser.Arguments.empty()) add("Arguments", list(parser.Arguments));
    // A field is left out while it equals the value compared here: CutBegin 0, CutLength 1,
    // Divider and Factor 1, Index -1, Modulus and Offset 0, and empty text or lists.
    if (parser.CutBegin != 0) add("CutBegin", vorn::toText(parser.CutBegin));
    if (parser.CutLength != 1) add("CutLength", vorn::toText(parser.CutLength));
    if (!parser.CutProperty.empty()) add("CutProperty", parser.CutProperty);
    if (!parser.CutString.empty()) add("CutString", parser.CutString);
    if (parser.Divider != 1) add("Divider", vorn::toText(parser.Divider));
    if (parser.Factor != 1) add("Factor", vorn::toText(parser.Factor));
    if (!parser.Formula.empty()) add("Formula", parser.Formula);
    if (!parser.Function.empty()) add("Function", parser.Function);
    if (parser.Index != -1) add("Index", vorn::toText(parser.Index));
    if (!parser.IndexVar.empty()) add("IndexVar", parser.IndexVar);
    if (!parser.Label.empty()) add("Label", parser.Label);
    if (!parser.Map.empty()) add("Map", list(parser.Map));
    if (parser.Modulus != 0) add("Modulus", vorn::toText(parser.Modulus));
    if (parser.Offset != 0) add("Offset", vorn::toText(parser.Offset));
    // Sum shows only when hasSum is set, so its value appears whatever it is, as Sum=-1 for
    // "y[2:*]", while "y[2:0]" shows no Sum at all.
    if (parser.hasSum) add("Sum", vorn::toText(parser.Sum));
    if (parser.constant) add("constant", "yes");
    return text;
}

struct Parsed {
    std::string name, fields, out, err;
};

// Runs a fresh formulaParser on one definition and records the returned name, the resulting fields
// and everything written to stdout and stderr during the parse.
Parsed parse(const std::string& definition) {
    formulaParser parser;
    Parsed parsed;
    // The stderr capture must begin before the parse call and be collected right after it, so that
    // only this parse's messages land in err. Stdout is captured by wrapping the call alone.
    testing::internal::CaptureStderr();
    parsed.out = zarntest::stdoutOf([&] { parsed.name = parser.parse(definition); });
    parsed.err = testing::internal::GetCapturedStderr();
    // The fields are read from the same parser after parse has returned, so they show what parse
    // left in it.
    parsed.fields = describe(parser);
    return parsed;
}

// Whether `sig` is in the hexadecimal signal set that /proc's status file
// prints on the line that begins with `key` in `status`.
bool inStatusSet(const std::string& status, const std::string& key, int sig) {
    // Looks up the "key:" label, e.g. "SigIgn:", and reads the hexadecimal number after the colon.
    // A missing line counts as the signal not being in the set.
    size_t line = status.find(key + ":");
    if (line == std::string::npos) return false;
    unsigned long long set = std::stoull(status.substr(line + key.size() + 1), nullptr, 16);
    // Signal n is bit n-1 of the set, so a set of hex 5 holds signals 1 and 3.
    return ((set >> (sig - 1)) & 1) != 0;
}

struct FieldCase {
    const char* definition;
    const char* name;
    const char* fields;
};

TEST(FormulaSplitter, YieldsTheFieldsOfEachElement) {
    // The rows show how arithmetic folds into fields. "2 * y * 3" multiplies to Factor=6, "y - 5"
    // and "y -5" both give Offset=-5, and a slashed name such as "det/energy" stays one argument.
    // Of "a b" only the last word becomes an argument. Without "(label)" the label is a single
    // space. "E x", which has no "=", takes E as the name and " x" as the label.
    const FieldCase cases[] = {
        {"E2 (Energy) = 2 * charge / 3 + 1", "E2",
         "Arguments=charge; Divider=3; Factor=2; Formula=2 * charge / 3 + 1; Label=Energy; Offset=1"},
        {"x = y*2+1", "x", "Arguments=y; Factor=2; Formula=y*2+1; Label= ; Offset=1"},
        {"x = y - 5", "x", "Arguments=y; Formula=y - 5; Label= ; Offset=-5"},
        {"x = y -5", "x", "Arguments=y; Formula=y -5; Label= ; Offset=-5"},
        {"x = y + 2.5e-1", "x", "Arguments=y; Formula=y + 2.5e-1; Label= ; Offset=0.25"},
        {"x = 2 * energy", "x", "Arguments=energy; Factor=2; Formula=2 * energy; Label= "},
        {"x = energy * 2", "x", "Arguments=energy; Factor=2; Formula=energy * 2; Label= "},
        {"x = 2 * y * 3", "x", "Arguments=y; Factor=6; Formula=2 * y * 3; Label= "},
        {"x = y * 1e+5", "x", "Arguments=y; Factor=100000; Formula=y * 1e+5; Label= "},
        {"x = det/energy", "x", "Arguments=det/energy; Formula=det/energy; Label= "},
        {"x = y / 0.5", "x", "Arguments=y; Divider=0.5; Formula=y / 0.5; Label= "},
        {"x = y % 4", "x", "Arguments=y; Formula=y % 4; Label= ; Modulus=4"},
        {"x = |1 2 3|[1]", "x", "Formula=|1 2 3|[1]; Index=1; Label= ; Map=1,2,3; constant=yes"},
        {"x = | -1 2.5 |", "x", "Formula=| -1 2.5 |; Label= ; Map=-1,2.5; constant=yes"},
        {"x = y[2:*]", "x", "Arguments=y; Formula=y[2:*]; Index=2; Label= ; Sum=-1"},
        {"x = y[1:2]", "x", "Arguments=y; Formula=y[1:2]; Index=1; Label= ; Sum=2"},
        {"x = y[2:0]", "x", "Arguments=y; Formula=y[2:0]; Index=2; Label= "},
        {"x = y[-1]", "x", "Arguments=y; Formula=y[-1]; Label= "},
        {"x = y[ch]", "x", "Arguments=y; Formula=y[ch]; IndexVar=ch; Label= "},
        {"x = diff(a, b)", "x", "Arguments=a,b; Formula=diff(a, b); Function=diff; Label= "},
        {"n = size(y)", "n", "Arguments=y; Formula=size(y); Function=size; Label= "},
        {"a = abs(y) - 3", "a", "Arguments=y; Formula=abs(y) - 3; Function=abs; Label= ; Offset=-3"},
        {"x = {t = 0:100} y", "x",
         "Arguments=y; CutLength=100; CutProperty=t; Formula={t = 0:100} y; Label= "},
        {"x = {t = -5:10} y", "x",
         "Arguments=y; CutBegin=-5; CutLength=10; CutProperty=t; Formula={t = -5:10} y; Label= "},
        {"x = {name = Ge} y", "x", "Arguments=y; CutProperty=name; CutString=Ge; Formula={name = Ge} y; Label= "},
        {"x = {det/t = 0:100} det/y * 2 + 1", "x",
         "Arguments=det/y; CutLength=100; CutProperty=det/t; Factor=2; Formula={det/t = 0:100} det/y * 2 + 1; "
         "Label= ; Offset=1"},
        {"x = a b", "x", "Arguments=b; Formula=a b; Label= "},
        {"E (Energy [MeV]) = e", "E", "Arguments=e; Formula=e; Label=Energy [MeV]"},
        {"-x = y", "-x", "Arguments=y; Formula=y; Label= "},
        {"x =", "x", "Label= ; constant=yes"},
        {"E x", "E", "Label= x; constant=yes"},
        {"x = |a b|", "x", "Label= ; constant=yes"},
    };
    for (const FieldCase& c : cases) {
        Parsed parsed = parse(c.definition);
        // The definition goes into each failure message so the failing row can be told apart.
        EXPECT_EQ(parsed.name, c.name) << c.definition;
        EXPECT_EQ(parsed.fields, c.fields) << c.definition;
    }
}

TEST(FormulaSplitter, ReportsDefinitionsItCannotSplit) {
    // Only these two table rows print errors; a plain "x = y" must write nothing to stderr.
    EXPECT_EQ(parse("E x").err, "ERROR: No property name given!\n");
    EXPECT_EQ(parse("x = |a b|").err, "ERROR: Strange entry in map.\n");
    EXPECT_EQ(parse("x = y").err, "");
}

struct CheckCase {
    const char* definition;
    const char* out;
};

TEST(DiagnosticCheck, PrintsTokensAndErrors) {
    // Each output is a "Formula" line with the definition, then a "Parsing" line listing the
    // tokens as <text#number>, then any error. An unknown token such as "&" or "%" ends the output
    // before the Parsing line, although the splitter still yields Modulus=4 for "y % 4". A quoted
    // "a b" is one token, and an empty definition prints only the Formula line.
    const CheckCase cases[] = {
        {"E2 (Energy) = 2 * charge / 3 + 1",
         "Formula \"E2 (Energy) = 2 * charge / 3 + 1\"\n"
         "   Parsing <2#2> <*#12> <charge#1> </#13> <3#2> <+#14> <1#2> \n"},
        {"x = a + b", "Formula \"x = a + b\"\n   Parsing <a#1> <+#14> <b#1> \n"},
        {"x = a b",
         "Formula \"x = a b\"\n   Parsing <a#1> <b#1> \n"
         "   formulaParser: Error parsing formula. Last token index: 1\n"},
        {"x = a & b", "Formula \"x = a & b\"\nformulaParser: Unknown token: \"&\"\n"},
        {"x = -5+y*2", "Formula \"x = -5+y*2\"\n   Parsing <-5#2> <+#14> <y#1> <*#12> <2#2> \n"},
        {"x = a<=b", "Formula \"x = a<=b\"\n   Parsing <a#1> <<#5> <=#16> <b#1> \n"
                     "   formulaParser: Error parsing formula. Last token index: 1\n"},
        {"x = a == b || c", "Formula \"x = a == b || c\"\n   Parsing <a#1> <==#7> <b#1> <||#4> <c#1> \n"
                            "   formulaParser: Error parsing formula. Last token index: 1\n"},
        {"x = \"a b\" + c", "Formula \"x = \"a b\" + c\"\n   Parsing <a b#1> <+#14> <c#1> \n"},
        {"x = y {t = 0:1}",
         "Formula \"x = y {t = 0:1}\"\n   Parsing <y#1> <{#17> <t#1> <=#16> <0#2> <:#22> <1#2> <}#18> \n"
         "   formulaParser: Error parsing formula. Last token index: 3\n"},
        {"x = y % 4", "Formula \"x = y % 4\"\nformulaParser: Unknown token: \"%\"\n"},
        {"", "Formula \"\"\n"},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(parse(c.definition).out, c.out) << c.definition;
}

// The definition is data: never an option of perl and never a command.
TEST(SplitterProcess, TakesTheDefinitionAsOneArgument) {
    // The marker file lives in a scratch directory of its own, so its presence can only come from
    // one of the definitions below.
    zarntest::ScratchDir scratch;
    const std::string marker = scratch.path() + "/ran";
    // Each definition carries a different shell form: $(...), a closed quote followed by ';', and
    // backticks. Each would create the marker if that text ran as a command.
    for (const std::string& definition :
         {"x = y $(touch " + marker + ")", "x = y'; touch " + marker + "; '", "x = y`touch " + marker + "`"}) {
        Parsed parsed = parse(definition);
        EXPECT_EQ(parsed.name, "x") << definition;
        // The whole text after "x = " must reach the Formula field unchanged.
        EXPECT_NE(parsed.fields.find("Formula=" + definition.substr(4)), std::string::npos) << parsed.fields;
    }
    // After all three parses the marker file must still not exist.
    EXPECT_NE(access(marker.c_str(), F_OK), 0);

    // Names that begin with '-', such as "-e" and "--", must come back as names and leave the
    // fields of "y" as for any other name.
    EXPECT_EQ(parse("-e = y").fields, "Arguments=y; Formula=y; Label= ");
    EXPECT_EQ(parse("-- = y").name, "--");
}

TEST(SplitterProcess, ReadsLinesOfAnyLength) {
    // An argument of 5000 characters must come back whole in both Arguments and Formula.
    std::string argument(5000, 'a');
    Parsed parsed = parse("x = " + argument + " * 2");
    EXPECT_EQ(parsed.fields, "Arguments=" + argument + "; Factor=2; Formula=" + argument + " * 2; Label= ");
}

TEST(SplitterProcess, RefusesDefinitionsThatCannotBeAnArgument) {
    // The length 7 keeps the NUL inside the string, where a char pointer alone would end it after
    // "x = y". The name is still returned, while the formula is left empty and constant.
    Parsed withNul = parse(std::string("x = y\0z", 7));
    EXPECT_EQ(withNul.err, "formulaParser: Definition holds a NUL character; formula left empty.\n");
    EXPECT_EQ(withNul.name, "x");
    EXPECT_EQ(withNul.fields, "Label= ; constant=yes");

    // "x = " adds 4 characters to the 200000, giving the 200004 that the message reports.
    Parsed tooLong = parse("x = " + std::string(200000, 'y'));
    EXPECT_EQ(tooLong.err,
              "formulaParser: Definition too long for the formula splitter (200004 characters); formula left empty.\n");
    EXPECT_EQ(tooLong.fields, "Label= ; constant=yes");
}

// Without perl the formula gets no fields: a constant formula without values.
TEST(SplitterProcess, RunsWithoutPerlOnThePath) {
    // An empty scratch directory becomes the only entry of the command search path, so no perl can
    // be found.
    zarntest::ScratchDir empty;
    Parsed parsed;
    ProducedEvent produced;
    produced.add("y", std::vector<double>{1});
    FlowProperty* x = nullptr;
    std::string problem;
    {
        // onlyEmpty is in effect only inside this block, around both the direct parse and the
        // parse through the event record.
        zarntest::CommandPath onlyEmpty(empty.path());
        parsed = parse("x = y * 2");
        // Going through the event record must report the same message on stderr as the direct
        // parse.
        problem = zarntest::stderrOf([&] { x = &produced.formula("x = y * 2"); });
    }

    // The diagnostic Parsing line is still printed without perl.
    EXPECT_EQ(parsed.out, "Formula \"x = y * 2\"\n   Parsing <y#1> <*#12> <2#2> \n");
    EXPECT_EQ(parsed.err, "formulaParser: Cannot run perl for the formula splitter: No such file or directory\n");
    EXPECT_EQ(parsed.name, "x");
    EXPECT_EQ(parsed.fields, "Label= ; constant=yes");
    EXPECT_EQ(problem, parsed.err);
    // The formula still exists and evaluates successfully, yet it gives no values although y holds
    // 1.
    ASSERT_NE(x->formula, nullptr);
    EXPECT_TRUE(x->formula->eval());
    EXPECT_TRUE(x->formula->result->empty());
}

// The splitter starts with the signal state that the process began with:
// what the process ignored or blocked since does not reach it. A stand-in
// perl prints the state it got.
TEST(SplitterProcess, StartsWithTheSignalStateThatTheProcessBeganWith) {
    // A script named perl prints the SigBlk and SigIgn lines of /proc/self/status, which describe
    // the process it runs in. run collects that output into status.
    zarntest::ScratchDir bin;
    const std::string standIn = bin.path() + "/perl";
    zarntest::writeFile(standIn, "#!/bin/sh\nexec grep -E '^Sig(Blk|Ign):' /proc/self/status\n");
    ASSERT_EQ(0, chmod(standIn.c_str(), 0755));
    struct sigaction ignore = {}, previousAction;
    ignore.sa_handler = SIG_IGN;
    // SIGXFSZ is ignored and SIGUSR2 blocked in this thread, and the previous action and mask are
    // kept so they can be put back.
    sigaction(SIGXFSZ, &ignore, &previousAction);
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    std::string status, problem;
    bool ran;
    {
        // The script's directory goes first on the search path, so it is chosen before any other
        // perl.
        zarntest::CommandPath standInFirst(bin.path() + ":" + zarntest::CommandPath::current());
        ran = formulaSplitter::run("x = y", status, problem);
    }
    // Both are restored before any ASSERT can return, so a failing check cannot leave them changed
    // for later tests.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGXFSZ, &previousAction, nullptr);

    ASSERT_TRUE(ran) << problem;
    ASSERT_NE(status.find("SigIgn:"), std::string::npos) << status;
    // The child must see the state at process start. SIGXFSZ is in SigIgn only if it was ignored
    // then, whatever this test set, and SIGUSR2 is in SigBlk only if the starting mask held it.
    EXPECT_EQ(inStatusSet(status, "SigIgn", SIGXFSZ), vorn::ignoredAtStart(SIGXFSZ)) << status;
    EXPECT_EQ(inStatusSet(status, "SigBlk", SIGUSR2), sigismember(&vorn::maskAtStart(), SIGUSR2) == 1) << status;
}

}  // namespace
