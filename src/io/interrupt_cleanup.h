// Removal of the temporary output file when the run is stopped by SIGINT, SIGTERM, SIGHUP or
// SIGPIPE; SIGXFSZ is ignored from then on, so that exceeding the file-size limit is a failed write.
// A signal handler can only reach program-wide state, so the one pending path lives here.
#pragma once

namespace kavrilo {

// The path must stay valid until forgetTemporaryFile.
void removeOnInterrupt(const char* path);
void forgetTemporaryFile();

}  // namespace kavrilo
