/*
 * Helpers for reading the guide's Markdown tables. cells splits a "|" row into trimmed cells, and
 * code and codeSpans take the text out of backtick spans. typeNames and typeName turn type codes
 * into the guide's names.
 */
#include "DocTables.h"

#include <sstream>

namespace docs {

// A function-local static, built on the first call and only read afterwards. It is keyed by code,
// so looking up a name means scanning every entry.
const std::map<vorn_type, std::string>& typeNames() {
    static const std::map<vorn_type, std::string> names = {
        {vorn_none, "none"}, {vorn_uchar, "uchar"}, {vorn_schar, "schar"}, {vorn_char, "char"},
        {vorn_uint16, "uint16"}, {vorn_short, "short"}, {vorn_uint32, "uint32"}, {vorn_int, "int"},
        {vorn_bool, "bool"}, {vorn_float, "float"}, {vorn_double, "double"}, {vorn_uint64, "uint64"},
        {vorn_cstring, "cstring"}, {vorn_any, "any"}, {vorn_string, "string"},
        {vorn_vector_short, "vector_short"}, {vorn_vector_int, "vector_int"},
        {vorn_vector_uint64, "vector_uint64"}, {vorn_vector_bool, "vector_bool"},
        {vorn_vector_float, "vector_float"}, {vorn_vector_double, "vector_double"},
        {vorn_vector_string, "vector_string"}, {vorn_vector_vector_short, "vector_vector_short"},
        {vorn_vector_vector_int, "vector_vector_int"}, {vorn_vector_vector_float, "vector_vector_float"},
        {vorn_vector_vector_double, "vector_vector_double"}, {vorn_tavrel, "tavrel"},
    };
    return names;
}

std::string typeName(vorn_type type) {
    auto known = typeNames().find(type);
    // A code missing from the map, say 99, yields "code 99", so a failure message still shows the
    // number.
    return known != typeNames().end() ? known->second : "code " + std::to_string(static_cast<int>(type));
}

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    // Empty or all-blank text returns here, before find_last_not_of could give npos to the length
    // below.
    if (begin == std::string::npos) return "";
    // For "  ab \t", begin is 2 and the last non-blank is at 3, so the length is 3 - 2 + 1 = 2 and
    // the result is "ab".
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> result;
    // The line must not be empty, or substr(1) throws. Dropping the leading '|' matters because
    // getline yields no field after the trailing '|', so "| a | b |" gives exactly {"a", "b"}.
    std::istringstream row(line.substr(1));
    std::string cell;
    while (std::getline(row, cell, '|')) result.push_back(trim(cell));
    return result;
}

std::string code(const std::string& cell) {
    // Fewer than three characters cannot hold a name between two backticks. A backtick inside the
    // span rejects a cell such as "`a` `b`", which holds two spans.
    if (cell.size() < 3 || cell.front() != '`' || cell.back() != '`') return "";
    std::string inner = cell.substr(1, cell.size() - 2);
    return inner.find('`') == std::string::npos ? inner : "";
}

std::vector<std::string> codeSpans(const std::string& cell) {
    std::vector<std::string> spans;
    // Backticks pair up from left to right, and an unmatched last one is dropped. "`int`, `bool`"
    // gives {"int", "bool"}, and "``" gives one empty span.
    size_t open = cell.find('`');
    while (open != std::string::npos) {
        size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        spans.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return spans;
}

}  // namespace docs
