#ifndef ZARN_TESTS_DOCS_DOCTABLES_H
#define ZARN_TESTS_DOCS_DOCTABLES_H

#include <map>
#include <string>
#include <vector>

#include "Corvane.h"

// Reading the tables of the user's guide: rows "| a | b | ... |" whose cells
// name ports and types in backticks, and the type names the guide uses.
//
// Threads: any; nothing is shared but constant tables.
namespace docs {

// The guide's type names: the type codes without their "vorn_".
const std::map<vorn_type, std::string>& typeNames();
// The guide's name of `type`; "code <n>" for a code without one.
std::string typeName(vorn_type type);

// `text` without its leading and trailing blanks and tabs.
std::string trim(const std::string& text);
// The trimmed cells of a table row "| a | b | ... |".
std::vector<std::string> cells(const std::string& line);
// "`name`" without its backticks; "" when the cell is not one code span.
std::string code(const std::string& cell);
// The texts of every code span of `cell`, in order.
std::vector<std::string> codeSpans(const std::string& cell);

}  // namespace docs

#endif
