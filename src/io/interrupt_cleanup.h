// Removal of a named temporary output file when the run is stopped by SIGINT, SIGTERM, SIGHUP,
// SIGPIPE or SIGXCPU, and SIGXFSZ ignored, so that exceeding the file-size limit is a failed
// write rather than the end of the run. A signal handler can only reach program-wide state, so
// the one pending name lives here.
#pragma once

namespace kavrilo {

// Installs the handlers, once; called before any output file is made.
void prepareInterruptCleanup();

// The name is relative to the open directory; both must stay valid until forgetTemporaryFile.
void removeOnInterrupt(int directory, const char* name);
void forgetTemporaryFile();

// From now on a console that has gone away (SIGPIPE, then EPIPE) is no reason to stop: called
// once everything for the console is written out and before the output gets its name, so that
// nothing may turn the finished run into a failure.
void ignoreClosedConsole();

}  // namespace kavrilo
