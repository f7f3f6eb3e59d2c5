// Removal of the named temporary output files, and of a pair's names while the pair gets them,
// when the run is stopped by SIGINT, SIGTERM, SIGHUP, SIGPIPE or SIGXCPU, and SIGXFSZ ignored, so
// that exceeding the file-size limit is a failed write rather than the end of the run. A signal handler can only reach program-wide state, so
// the pending names live here, up to PENDING_NAMES at once.
#pragma once

namespace kavrilo {

// Installs the handlers, once; called before any output file is made.
void prepareInterruptCleanup();

// Two files of a pair, each with its temporary name, are the most pending at once.
inline constexpr int PENDING_NAMES = 4;

// The name is relative to the open directory; both must stay valid until forgetTemporaryFile
// is given the same name (the same pointer). Beyond PENDING_NAMES, a name is not removed.
void removeOnInterrupt(int directory, const char* name);
void forgetTemporaryFile(const char* name);

// From now on a console that has gone away (SIGPIPE, then EPIPE) is no reason to stop: called
// once everything for the console is written out and before the output gets its name, so that
// nothing may turn the finished run into a failure.
void ignoreClosedConsole();

}  // namespace kavrilo
