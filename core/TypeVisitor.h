#ifndef ZARN_CORE_TYPEVISITOR_H
#define ZARN_CORE_TYPEVISITOR_H

#include <string>
#include <type_traits>
#include <vector>

#include "vorn_type.h"

// Where type codes meet C++ types: the type of each code whose value is one
// object, and visitors that turn a code known only at run time into that
// type for a generic callable. Code that reaches a typed value through its
// code goes through here instead of a switch of its own. Header-only, so
// that every library can use it, Tavrel.so too. Any thread.
namespace vorn {

// TypeOf<code>::type is the C++ type of a value of `code`. Not defined for
// the codes whose values are no such object: vorn_none, vorn_any,
// vorn_cstring (text in a char array) and vorn_tavrel (a record).
template <vorn_type code> struct TypeOf;
template <> struct TypeOf<vorn_uchar> { typedef unsigned char type; };
template <> struct TypeOf<vorn_schar> { typedef signed char type; };
template <> struct TypeOf<vorn_char> { typedef char type; };
template <> struct TypeOf<vorn_uint16> { typedef unsigned short type; };
template <> struct TypeOf<vorn_short> { typedef short type; };
template <> struct TypeOf<vorn_uint32> { typedef unsigned int type; };
template <> struct TypeOf<vorn_int> { typedef int type; };
template <> struct TypeOf<vorn_bool> { typedef bool type; };
template <> struct TypeOf<vorn_float> { typedef float type; };
template <> struct TypeOf<vorn_double> { typedef double type; };
template <> struct TypeOf<vorn_uint64> { typedef unsigned long type; };
template <> struct TypeOf<vorn_string> { typedef std::string type; };
template <> struct TypeOf<vorn_vector_short> { typedef std::vector<short> type; };
template <> struct TypeOf<vorn_vector_int> { typedef std::vector<int> type; };
template <> struct TypeOf<vorn_vector_uint64> { typedef std::vector<unsigned long> type; };
template <> struct TypeOf<vorn_vector_bool> { typedef std::vector<bool> type; };
template <> struct TypeOf<vorn_vector_float> { typedef std::vector<float> type; };
template <> struct TypeOf<vorn_vector_double> { typedef std::vector<double> type; };
template <> struct TypeOf<vorn_vector_string> { typedef std::vector<std::string> type; };
template <> struct TypeOf<vorn_vector_vector_short> { typedef std::vector<std::vector<short> > type; };
template <> struct TypeOf<vorn_vector_vector_int> { typedef std::vector<std::vector<int> > type; };
template <> struct TypeOf<vorn_vector_vector_float> { typedef std::vector<std::vector<float> > type; };
template <> struct TypeOf<vorn_vector_vector_double> { typedef std::vector<std::vector<double> > type; };

// A set of codes, each with a TypeOf: the codes that a visit handles.
template <vorn_type... codes> struct TypeCodes {};

// Single numbers, bool and the characters included.
typedef TypeCodes<vorn_uchar, vorn_schar, vorn_char, vorn_uint16, vorn_short, vorn_uint32, vorn_int, vorn_bool,
                  vorn_float, vorn_double, vorn_uint64>
    NumberCodes;
// Lists of numbers.
typedef TypeCodes<vorn_vector_short, vorn_vector_int, vorn_vector_uint64, vorn_vector_float, vorn_vector_double>
    NumberListCodes;
// Lists of lists of numbers.
typedef TypeCodes<vorn_vector_vector_short, vorn_vector_vector_int, vorn_vector_vector_float,
                  vorn_vector_vector_double>
    NestedListCodes;
// Every code with a TypeOf.
typedef TypeCodes<vorn_uchar, vorn_schar, vorn_char, vorn_uint16, vorn_short, vorn_uint32, vorn_int, vorn_bool,
                  vorn_float, vorn_double, vorn_uint64, vorn_string, vorn_vector_short, vorn_vector_int,
                  vorn_vector_uint64, vorn_vector_bool, vorn_vector_float, vorn_vector_double, vorn_vector_string,
                  vorn_vector_vector_short, vorn_vector_vector_int, vorn_vector_vector_float,
                  vorn_vector_vector_double>
    ValueCodes;
// The values that the system writes as text (a record prints them, a text
// input takes them): numbers but the characters, bool, a string, and lists
// of these but of bool.
typedef TypeCodes<vorn_uint16, vorn_short, vorn_uint32, vorn_int, vorn_bool, vorn_float, vorn_double, vorn_uint64,
                  vorn_string, vorn_vector_short, vorn_vector_int, vorn_vector_uint64, vorn_vector_float,
                  vorn_vector_double, vorn_vector_string>
    TextFormCodes;

// Whether `code` is one of `codes`.
template <vorn_type... codes> constexpr bool isAmong(TypeCodes<codes...>, int code) {
    return ((code == codes) || ...);
}

// When `code` is one of `codes`, returns visit(static_cast<T*>(nullptr)),
// T being the code's TypeOf, converted to Result; else `otherwise`.
template <vorn_type... codes, class Result, class Visit>
Result visitType(TypeCodes<codes...>, int code, Result otherwise, Visit&& visit) {
    Result result = otherwise;
    static_cast<void>(
        ((code == codes && (result = visit(static_cast<typename TypeOf<codes>::type*>(nullptr)), true)) || ...));
    return result;
}

// When `code` is one of `codes`, returns visit(typed), typed being the
// object of the code's TypeOf that `value` points to; else `otherwise`.
template <class Codes, class Result, class Visit>
Result visitValue(Codes codes, int code, void* value, Result otherwise, Visit&& visit) {
    return visitType(codes, code, otherwise, [value, &visit](auto* kind) -> Result {
        return visit(*static_cast<decltype(kind)>(value));
    });
}

// The same for a value that is only read: visit(typed) gets a const object.
template <class Codes, class Result, class Visit>
Result visitValue(Codes codes, int code, const void* value, Result otherwise, Visit&& visit) {
    return visitType(codes, code, otherwise, [value, &visit](auto* kind) -> Result {
        return visit(*static_cast<const std::remove_pointer_t<decltype(kind)>*>(value));
    });
}

// The code whose TypeOf is T; vorn_none when none has.
template <class T, vorn_type... codes> constexpr vorn_type codeAmong(TypeCodes<codes...>) {
    vorn_type found = vorn_none;
    static_cast<void>(((std::is_same<T, typename TypeOf<codes>::type>::value && (found = codes, true)) || ...));
    return found;
}
template <class T> constexpr vorn_type codeOf = codeAmong<T>(ValueCodes());

}  // namespace vorn

#endif
