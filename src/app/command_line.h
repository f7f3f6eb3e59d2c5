// The command line: slash options, the file names, the output-name rule.
//
// Options are a slash, a letter in either case and one digit 1 to 9 (/M /X /Y /Q, and /D for
// the progress text); anything not starting with a slash is a file name. "--" ends the options,
// so that absolute paths can be named. "--help" and "--version" before it ask for their text.
#pragma once

#include "app/settings.h"

#include <string>
#include <string_view>

namespace kavrilo {

enum class Action {
    Convert,
    ShowUsage,  // no file named: the usage text, and the run fails
    ShowHelp,
    ShowVersion,
};

struct Command {
    Action action = Action::Convert;
    Settings settings;
    std::string programName;  // as the usage text shows it
};

// Fails with the message of the first bad argument.
Command parseCommandLine(int argc, const char* const* argv);

// Records the input name and derives the output name from it: the three characters after the
// final dot become SC8 (SCREEN 8 qualities) or SCC (SCREEN 12 qualities).
void setFileNames(Settings& settings, std::string_view name);

}  // namespace kavrilo
