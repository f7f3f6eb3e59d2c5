// The whole studio: the command line, the picture it names, the server until Ctrl-C.
#pragma once

#include <ostream>

namespace kavrilo {

// Returns the exit status: 0 after Ctrl-C (or SIGTERM) or a help text, 1 after an error, whose
// one line goes to errors. The address goes to output once the port is bound.
int runKavriloStudio(int argc, const char* const* argv, std::ostream& output, std::ostream& errors);

}  // namespace kavrilo
