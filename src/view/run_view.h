// The whole previewer: command line, screen file, decoding, enlarging, PNG. Nothing is written
// unless every step before the write has succeeded.
#pragma once

#include <ostream>

namespace kavrilo {

// Returns the exit status: 0 on success, 1 after an error, whose one line goes to errors.
int runKavriloView(int argc, const char* const* argv, std::ostream& output, std::ostream& errors);

}  // namespace kavrilo
