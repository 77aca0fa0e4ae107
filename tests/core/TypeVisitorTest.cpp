// The one mapping of type codes to C++ types: each code reaches the type
// its comment in vorn_type.h names, and only the codes of a set are visited.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "TypeVisitor.h"

namespace {

// The type that visitType hands over for `code` among every code with a
// value type; typeid(void) for the others.
const std::type_info& visitedType(int code) {
    // Codes for which the visitor never calls the lambda (no value type, or out of range like -1)
    // leave this at typeid(void). The default false return value is ignored.
    const std::type_info* seen = &typeid(void);
    vorn::visitType(vorn::ValueCodes(), code, false, [&seen](auto* kind) {
        // The visitor passes a pointer typed as the code's C++ type. Only its static type is used
        // here, never the pointee.
        seen = &typeid(std::remove_pointer_t<decltype(kind)>);
        return true;
    });
    return *seen;
}

// A reference is enough because typeid yields an object of static storage duration.
struct CodeCase {
    int code;
    const std::type_info& type;
};

// The table runs from vorn_none to vorn_tavrel, plus -1. The unnamed 12, cstring, any and tavrel
// are expected to reach no type.
TEST(TypeVisitor, EachCodeReachesTheTypeItsCommentNames) {
    const CodeCase cases[] = {
        {vorn_none, typeid(void)},
        {vorn_uchar, typeid(unsigned char)},
        {vorn_schar, typeid(signed char)},
        {vorn_char, typeid(char)},
        {vorn_uint16, typeid(unsigned short)},
        {vorn_short, typeid(short)},
        {vorn_uint32, typeid(unsigned int)},
        {vorn_int, typeid(int)},
        {vorn_bool, typeid(bool)},
        {vorn_float, typeid(float)},
        {vorn_double, typeid(double)},
        {vorn_uint64, typeid(unsigned long)},
        {12, typeid(void)},
        {vorn_cstring, typeid(void)},
        {vorn_any, typeid(void)},
        {vorn_string, typeid(std::string)},
        {vorn_vector_short, typeid(std::vector<short>)},
        {vorn_vector_int, typeid(std::vector<int>)},
        {vorn_vector_uint64, typeid(std::vector<unsigned long>)},
        {vorn_vector_bool, typeid(std::vector<bool>)},
        {vorn_vector_float, typeid(std::vector<float>)},
        {vorn_vector_double, typeid(std::vector<double>)},
        {vorn_vector_string, typeid(std::vector<std::string>)},
        {vorn_vector_vector_short, typeid(std::vector<std::vector<short> >)},
        {vorn_vector_vector_int, typeid(std::vector<std::vector<int> >)},
        {vorn_vector_vector_float, typeid(std::vector<std::vector<float> >)},
        {vorn_vector_vector_double, typeid(std::vector<std::vector<double> >)},
        {vorn_tavrel, typeid(void)},
        {-1, typeid(void)},
    };
    for (const CodeCase& c : cases) {
        // Puts the code into any failure message, since a failure inside the loop would not
        // otherwise say which case broke.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(visitedType(c.code), c.type);
    }
}

TEST(TypeVisitor, CodeOfTurnsEachTypeBackIntoItsCode) {
    // For each code that reaches a type, codeOf of that type must give the code back; for example,
    // vorn_int reaches int and codeOf<int> is vorn_int. For codes reaching none, visitType returns
    // the default -1.
    for (int code = -1; code <= vorn_tavrel; ++code) {
        int back = vorn::visitType(vorn::ValueCodes(), code, -1,
                                   [](auto* kind) { return vorn::codeOf<std::remove_pointer_t<decltype(kind)>>; });
        EXPECT_EQ(back, visitedType(code) == typeid(void) ? -1 : code);
    }
    // A type outside the mapping maps to vorn_none.
    EXPECT_EQ(vorn::codeOf<long long>, vorn_none);
}

TEST(TypeVisitor, OnlyTheCodesOfTheSetAreVisited) {
    const struct {
        int code;
        bool number, numberList, nestedList, textForm;
    } cases[] = {
        {vorn_uchar, true, false, false, false},
        {vorn_uint16, true, false, false, true},
        {vorn_bool, true, false, false, true},
        {vorn_string, false, false, false, true},
        {vorn_cstring, false, false, false, false},
        {vorn_vector_uint64, false, true, false, true},
        {vorn_vector_bool, false, false, false, false},
        {vorn_vector_string, false, false, false, true},
        {vorn_vector_vector_float, false, false, true, false},
        {vorn_tavrel, false, false, false, false},
    };
    // Returns true only when the lambda ran, that is, when the code belongs to the set. Otherwise
    // it returns the default false. For example, vorn_bool is among the numbers but
    // vorn_vector_bool is in none of the four sets.
    auto visited = [](auto codes, int code) { return vorn::visitType(codes, code, false, [](auto*) { return true; }); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(visited(vorn::NumberCodes(), c.code), c.number);
        EXPECT_EQ(visited(vorn::NumberListCodes(), c.code), c.numberList);
        EXPECT_EQ(visited(vorn::NestedListCodes(), c.code), c.nestedList);
        EXPECT_EQ(visited(vorn::TextFormCodes(), c.code), c.textForm);
        // isAmong must agree with visitType for the same set.
        EXPECT_EQ(vorn::isAmong(vorn::TextFormCodes(), c.code), c.textForm);
    }
}

TEST(TypeVisitor, ValuesArriveAsTheObjectsTheyAre) {
    std::vector<int> list{1, 2, 3};
    // The void pointer arrives as a reference to the list itself, so push_back changes `list`: the
    // size becomes 4 and its back is 4.
    size_t size = vorn::visitValue(vorn::NumberListCodes(), vorn_vector_int, &list, size_t(0), [](auto& values) {
        values.push_back(4);
        return values.size();
    });
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(list.back(), 4);
    const double number = 2.5;
    // A const pointer gives a const reference, so 2.5 doubled comes back as 5.0.
    const void* unchanged = &number;
    EXPECT_EQ(vorn::visitValue(vorn::NumberCodes(), vorn_double, unchanged, 0.0,
                               [](const auto& value) { return static_cast<double>(value) * 2; }),
              5.0);
    // vorn_string is not among the numbers, so the default -1.0 comes back. The lambda is only
    // instantiated for the set's types, which is why the cast never meets std::string.
    EXPECT_EQ(vorn::visitValue(vorn::NumberCodes(), vorn_string, unchanged, -1.0,
                               [](const auto& value) { return static_cast<double>(value); }),
              -1.0);
}

}  // namespace
