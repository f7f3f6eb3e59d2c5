// The command line: slash options, the file names, the output-name rule, the usage text.
//
// Options are a slash, a letter in either case and one digit 1 to 9 (/M /X /Y /Q, and /D for
// the progress text); anything not starting with a slash is a file name. "--" ends the options,
// so that absolute paths can be named. "--help" and "--version" before it print their text and
// end the run with success.
#pragma once

#include "app/settings.h"

#include <string>
#include <string_view>

// Fills the settings, or ends the run (ProgramExit) with the usage text, the version line or
// the message of the first bad argument.
Settings parseCommandLine(int argc, const char* const* argv);

// Records the input name and derives the output name from it: the three characters after the
// final dot become SC8 (SCREEN 8 qualities) or SCC (SCREEN 12 qualities).
void setFileNames(Settings& settings, std::string_view name);

// The banner and usage text, without the newline that ends its last line.
std::string usageText(std::string_view programPath);

std::string versionText();
