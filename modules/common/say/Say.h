#ifndef ZARN_MODULES_COMMON_SAY_SAY_H
#define ZARN_MODULES_COMMON_SAY_SAY_H

#include <iostream>
#include <string>

namespace vorn {

// Prints `line` and a line feed on standard output in one write, flushed,
// so that lines printed by a module's own thread and by the flow thread at
// the same time never cut into each other. Any thread.
inline void say(const std::string& line) { std::cout << line + '\n' << std::flush; }

}  // namespace vorn

#endif
