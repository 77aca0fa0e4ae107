/*
 * Picks the lines of a text that begin with a prefix, and builds blank-separated number ramps for
 * the plot tests.
 */
#include "PlotSupport.h"

#include "TkProcess.h"

namespace pl {

std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : tk::splitLines(text))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

std::string ramp(int count, int first) {
    std::string text;
    // No blank goes before the first number: ramp(3, 5) gives "5 6 7", and a count of 0 or less
    // gives an empty text.
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(first + i);
    return text;
}

}  // namespace pl
