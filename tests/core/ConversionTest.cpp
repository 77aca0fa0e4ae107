/*
 * Table-driven checks of value conversion. A probe's typed output is connected to a named input of
 * another probe, or a literal text is set straight into an input, and the probe log is compared
 * with the converted value expected. Values sent through outputs are pointers into storage that
 * `hold` keeps alive for the whole run, so the tables can be built once at registration. Further
 * cases cover the process locale, one converter object shared by two senders of different types,
 * and null values, which reach only the `any` and text inputs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "CaseName.h"
#include "ChildProcess.h"
#include "ProbeFixture.h"

namespace {

// A stringstore whose str() always returns the same text, so a `vorn_tavrel` source has a known
// printed form for the record-to-text cases to compare against.
class PrintedRecord : public stringstore {
public:
    const char* str() override { return "record text"; }
};

// Copies `value` into a shared_ptr parked in a function-local static vector, one per T, and
// returns the raw address. The tables call this while they are being built, before any test runs,
// so the copy must outlive the table; the shared_ptr<void> still frees it as a T.
template <class T> void* hold(T value) {
    static std::vector<std::shared_ptr<void> > kept;
    std::shared_ptr<T> stored = std::make_shared<T>(value);
    kept.push_back(stored);
    return stored.get();
}

// One row of the connection table: `source` becomes the type of the sender's output 0, and `value`
// is passed unchanged to SendOutput.
struct ConnectionCase {
    const char* name;
    vorn_type source;
    void* value;
    const char* input;
    const char* expected;  // what the receiver logs; empty: nothing delivered
};

class DeliveryThroughConversion : public ::testing::TestWithParam<ConnectionCase> {};

TEST_P(DeliveryThroughConversion, ReceiverGetsConvertedValue) {
    // Connects output 0 to the input named `c.input` and sends once, so the log holds at most one
    // line.
    const ConnectionCase& c = GetParam();
    std::vector<std::string> log;
    CoreProbe* sender = makeProbe("s", &log);
    CoreProbe* receiver = makeProbe("r", &log);
    // The type is set before AddReceiver so that the connection is made for this source type.
    sender->outputs[0].type = c.source;
    sender->AddReceiver(0, receiver, inputIndex(receiver, c.input));
    sender->SendOutput(0u, c.value);
    std::vector<std::string> expected;
    // An empty `expected` means the pair has no converter and nothing is logged. Otherwise, for
    // DoubleToIntTruncates the one line is "r.int=3".
    if (*c.expected) expected.push_back(std::string("r.") + c.input + "=" + c.expected);
    EXPECT_EQ(log, expected);
    deleteProbe(receiver);
    deleteProbe(sender);
}

// A global, so its address can sit in the table and stays valid while the tests run.
PrintedRecord printedRecord;

// Integer narrowing wraps, as in 70000 - 65536 = 4464 for short, while doubles that are too large
// saturate and NaN gives 0. Numbers print with six significant digits (5e+09, 1.23457e+06).
// Vector-to-text puts a blank after each item. A row whose expected text is empty has no converter
// for its pair.
INSTANTIATE_TEST_SUITE_P(
    Table, DeliveryThroughConversion,
    ::testing::Values(
        ConnectionCase{"DoubleToIntTruncates", vorn_double, hold(3.99), "int", "3"},
        ConnectionCase{"NegativeDoubleToIntTruncatesTowardZero", vorn_double, hold(-1.5), "int", "-1"},
        ConnectionCase{"HugeDoubleToIntSaturates", vorn_double, hold(1e300), "int", "2147483647"},
        ConnectionCase{"NanToIntGivesZero", vorn_double, hold(std::nan("")), "int", "0"},
        ConnectionCase{"NegativeDoubleToShortTruncates", vorn_double, hold(-7.9), "short", "-7"},
        ConnectionCase{"IntToShortWraps", vorn_int, hold(70000), "short", "4464"},
        ConnectionCase{"HugeDoubleToShortSaturates", vorn_double, hold(1e9), "short", "32767"},
        ConnectionCase{"Uint64ToDouble", vorn_uint64, hold(5000000000UL), "double", "5e+09"},
        ConnectionCase{"ShortToFloat", vorn_short, hold<short>(-3), "float", "-3"},
        ConnectionCase{"Uint16ToDouble", vorn_uint16, hold<unsigned short>(65535), "double", "65535"},
        ConnectionCase{"NegativeDoubleToUint64GivesZero", vorn_double, hold(-2.0), "uint64", "0"},
        ConnectionCase{"FloatToUint64Truncates", vorn_float, hold(2.5f), "uint64", "2"},
        ConnectionCase{"IntToUint64IsNotConnected", vorn_int, hold(5), "uint64", ""},
        ConnectionCase{"DoubleToCstring", vorn_double, hold(0.5), "cstring", "'0.5'"},
        ConnectionCase{"LargeDoubleToCstringHasSixDigits", vorn_double, hold(1234567.0), "cstring", "'1.23457e+06'"},
        ConnectionCase{"SmallDoubleToCstringStaysDecimal", vorn_double, hold(0.0001), "cstring", "'0.0001'"},
        ConnectionCase{"TinyDoubleToStringIsExponential", vorn_double, hold(0.00001), "string", "\"1e-05\""},
        ConnectionCase{"FloatToCstringShowsTheFloat", vorn_float, hold(0.1f), "cstring", "'0.1'"},
        ConnectionCase{"LargestUint64ToCstring", vorn_uint64, hold(18446744073709551615UL), "cstring", "'18446744073709551615'"},
        ConnectionCase{"TrueToString", vorn_bool, hold(true), "string", "\"1\""},
        ConnectionCase{"FalseToCstring", vorn_bool, hold(false), "cstring", "'0'"},
        ConnectionCase{"StringToCstring", vorn_string, hold(std::string("abc")), "cstring", "'abc'"},
        ConnectionCase{"StringToIntSkipsBlanks", vorn_string, hold(std::string(" 7")), "int", "7"},
        ConnectionCase{"StringToVectorDouble", vorn_string, hold(std::string("1 2")), "vdouble", "[1,2]"},
        ConnectionCase{"VectorDoubleToCstring", vorn_vector_double, hold(std::vector<double>{1.5, 2}), "cstring", "'1.5 2 '"},
        ConnectionCase{"EmptyVectorIntToString", vorn_vector_int, hold(std::vector<int>{}), "string", "\"\""},
        ConnectionCase{"VectorStringToCstring", vorn_vector_string, hold(std::vector<std::string>{"a", "b"}), "cstring", "'a b '"},
        ConnectionCase{"VectorStringToStringIsNotConnected", vorn_vector_string, hold(std::vector<std::string>{"a"}), "string", ""},
        ConnectionCase{"VectorShortToVectorDouble", vorn_vector_short, hold(std::vector<short>{1, -2}), "vdouble", "[1,-2]"},
        ConnectionCase{"VectorFloatToVectorDouble", vorn_vector_float, hold(std::vector<float>{0.5f}), "vdouble", "[0.5]"},
        ConnectionCase{"VectorIntToVectorInt", vorn_vector_int, hold(std::vector<int>{1}), "vint", "[1]"},
        ConnectionCase{"VectorDoubleToVectorIntIsNotConnected", vorn_vector_double, hold(std::vector<double>{1}), "vint", ""},
        ConnectionCase{"RecordToCstring", vorn_tavrel, &printedRecord, "cstring", "'record text'"},
        ConnectionCase{"RecordToString", vorn_tavrel, &printedRecord, "string", "\"record text\""},
        ConnectionCase{"DoubleToRecordIsNotConnected", vorn_double, hold(2.0), "tavrel", ""},
        ConnectionCase{"DoubleToAny", vorn_double, hold(2.0), "any", "?"},
        ConnectionCase{"AnyToDouble", vorn_any, hold(4.0), "double", "4"}),
    zarntest::CaseName());

// One row of the literal table: `text` is set as the literal of the input named `input`.
struct LiteralCase {
    const char* name;
    const char* input;
    const char* text;
    const char* expected;  // empty: nothing delivered
};

class LiteralValue : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(LiteralValue, TextIsConvertedToInputType) {
    const LiteralCase& c = GetParam();
    std::vector<std::string> log;
    CoreProbe* probe = makeProbe("p", &log);
    // SetInput takes a writable char*, so the literal is copied into a std::string whose buffer is
    // handed over.
    std::string literal = c.text;
    probe->SetInput(c.input, &literal[0]);
    std::vector<std::string> expected;
    if (*c.expected) expected.push_back(std::string("p.") + c.input + "=" + c.expected);
    EXPECT_EQ(log, expected);
    deleteProbe(probe);
}

// List inputs split only on single blanks. "1  2" reads an empty field as 0, giving [1,0,2], a
// trailing blank adds no item, and a tab ends the list ([1]). Scalar text saturates for int
// (99999999999 gives 2147483647) and wraps for short (4464) and uint64 (-1 gives
// 18446744073709551615).
INSTANTIATE_TEST_SUITE_P(
    Table, LiteralValue,
    ::testing::Values(LiteralCase{"DoubleFromNumber", "double", "7", "7"}, LiteralCase{"DoubleFromLettersIsZero", "double", "abc", "0"},
                      LiteralCase{"DoubleReadsItsLeadingNumber", "double", " 2.5e1x", "25"}, LiteralCase{"IntFromNumber", "int", "12", "12"},
                      LiteralCase{"IntSkipsLeadingBlanks", "int", "\t-4 5", "-4"}, LiteralCase{"HugeIntSaturates", "int", "99999999999", "2147483647"},
                      LiteralCase{"ShortWraps", "short", "70000", "4464"}, LiteralCase{"FloatFromNumber", "float", "0.25", "0.25"},
                      LiteralCase{"MinusOneToUint64Wraps", "uint64", "-1", "18446744073709551615"},
                      LiteralCase{"LargeUint64", "uint64", "5000000000", "5000000000"}, LiteralCase{"StringKeepsBlanks", "string", "a b", "\"a b\""},
                      LiteralCase{"VectorIntDoubleBlankGivesZero", "vint", "1  2", "[1,0,2]"}, LiteralCase{"VectorIntTrailingBlankEndsTheList", "vint", "1 2 ", "[1,2]"},
                      LiteralCase{"VectorIntLeadingBlankGivesZero", "vint", " 1", "[0,1]"}, LiteralCase{"VectorIntEmpty", "vint", "", "[]"},
                      LiteralCase{"VectorIntTabEndsTheList", "vint", "1\t2", "[1]"}, LiteralCase{"VectorShortWraps", "vshort", "70000 -1", "[4464,-1]"},
                      LiteralCase{"VectorFloatLettersGiveZero", "vfloat", "0.5 x", "[0.5,0]"}, LiteralCase{"VectorDoubleExponent", "vdouble", "1e3 2", "[1000,2]"},
                      LiteralCase{"VectorStringDoubleBlankGivesEmptyText", "vstring", "a  b ", "[\"a\",\"\",\"b\"]"}, LiteralCase{"CstringKeepsBlanks", "cstring", "x y", "'x y'"},
                      LiteralCase{"RecordTakesNoText", "tavrel", "5", ""}),
    zarntest::CaseName());

// `cstring` and `any` inputs receive the caller's own pointer, not a copy, so lastPointer equals
// the array's address.
TEST(LiteralValue, TextAndAnyInputsGetThePointerItself) {
    CoreProbe* probe = makeProbe("p", nullptr);
    char literal[] = "12";
    probe->SetInput("cstring", literal);
    EXPECT_EQ(probe->lastPointer, literal);
    probe->SetInput("any", literal);
    EXPECT_EQ(probe->lastPointer, literal);
    deleteProbe(probe);
}

// Switches the process to a locale whose decimal separator is a comma,
// built into `builtDir` when the machine has none installed.
bool useCommaLocale(const std::string& builtDir) {
    // An installed comma locale is used as is; only when none exists is one built with localedef.
    if (setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) return true;
    std::string build = "localedef -i de_DE -f UTF-8 " + builtDir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) return false;
    // LOCPATH points the C library at the locale just built, so it is set before setlocale looks
    // the name up.
    setenv("LOCPATH", builtDir.c_str(), 1);
    return setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

TEST(Conversion, NumbersIgnoreTheProcessLocale) {
    bool switched;
    {
        // The scratch directory lives only for the switch.
        zarntest::ScratchDir builtDir;
        switched = useCommaLocale(builtDir.path());
    }
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma available";
    std::vector<std::string> log;
    CoreProbe* sender = makeProbe("s", &log);
    CoreProbe* receiver = makeProbe("r", &log);
    char literal[] = "2.5";
    // "2.5" read under a decimal comma would stop at the point, so logging 2.5 shows that literal
    // parsing ignores the locale. Likewise '0.5' below shows that printing does.
    receiver->SetInput("double", literal);
    sender->outputs[0].type = vorn_double;
    sender->AddReceiver("out", receiver, "cstring");
    double half = 0.5;
    sender->SendOutput(0u, &half);
    // The C locale is restored before checking, so the rest of the process runs unchanged whatever
    // the result.
    setlocale(LC_ALL, "C");
    EXPECT_EQ(log, (std::vector<std::string>{"r.double=2.5", "r.cstring='0.5'"}));
    deleteProbe(receiver);
    deleteProbe(sender);
}

// Both connections target the receiver's converterObject and differ only in the method picked for
// their source type.
TEST(Conversion, TwoSendersOfDifferentTypesShareOneConverterObject) {
    std::vector<std::string> log;
    CoreProbe* intSender = makeProbe("i", &log);
    CoreProbe* textSender = makeProbe("t", &log);
    CoreProbe* receiver = makeProbe("r", &log);
    intSender->outputs[0].type = vorn_int;
    textSender->outputs[0].type = vorn_string;
    int doubleInput = inputIndex(receiver, "double");
    intSender->AddReceiver(0, receiver, doubleInput);
    textSender->AddReceiver(0, receiver, doubleInput);
    EXPECT_EQ(intSender->outputs[0].targets[0], receiver->inputs[doubleInput].converterObject);
    EXPECT_EQ(textSender->outputs[0].targets[0], receiver->inputs[doubleInput].converterObject);
    EXPECT_NE(intSender->outputs[0].methods[0], textSender->outputs[0].methods[0]);
    int three = 3;
    std::string half = "0.5";
    intSender->SendOutput(0u, &three);
    textSender->SendOutput(0u, &half);
    char literal[] = "9";
    receiver->SetInput(doubleInput, literal);
    intSender->SendOutput(0u, &three);
    // The last "r.double=3" shows that setting a literal in between leaves the int connection
    // working.
    EXPECT_EQ(log, (std::vector<std::string>{"r.double=3", "r.double=0.5", "r.double=9", "r.double=3"}));
    deleteProbe(receiver);
    deleteProbe(textSender);
    deleteProbe(intSender);
}

struct NullCase {
    const char* name;
    const char* input;
    const char* expected;  // empty: nothing delivered
};

class NullValue : public ::testing::TestWithParam<NullCase> {};

// Each source type is tried, and null is both sent through the connection and set as a literal.
TEST_P(NullValue, ReachesOnlyAnyAndTextInputs) {
    const NullCase& c = GetParam();
    for (vorn_type source : {vorn_any, vorn_cstring, vorn_string, vorn_double}) {
        std::vector<std::string> log;
        CoreProbe* sender = makeProbe("s", &log);
        CoreProbe* receiver = makeProbe("r", &log);
        sender->outputs[0].type = source;
        sender->AddReceiver(0, receiver, inputIndex(receiver, c.input));
        sender->SendOutput(0u, nullptr);
        receiver->SetInput(c.input, nullptr);
        std::vector<std::string> expected;
        // A null target means no converter exists for this pair, so the send delivers nothing.
        bool connected = sender->outputs[0].targets[0] != nullptr;
        // A connected pair logs the expected line twice, once for the send and once for SetInput.
        // An unconnected pair logs it once, from SetInput alone. An empty `expected`, as for
        // `int`, logs nothing either way.
        if (*c.expected && connected) expected.push_back(std::string("r.") + c.input + "=" + c.expected);
        if (*c.expected) expected.push_back(std::string("r.") + c.input + "=" + c.expected);
        EXPECT_EQ(log, expected) << "source type " << source;
        deleteProbe(receiver);
        deleteProbe(sender);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NullValue,
                         ::testing::Values(NullCase{"Any", "any", "null"}, NullCase{"Cstring", "cstring", "''"},
                                           NullCase{"String", "string", "\"\""}, NullCase{"Int", "int", ""},
                                           NullCase{"Double", "double", ""}, NullCase{"Vint", "vint", ""}),
                         zarntest::CaseName());

}  // namespace
