// Runs a built program in a child process, for the tests that look at what a user sees: the
// console text, the exit status and the files left in a directory.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kavrilo {

struct ProgramResult {
    int status = -1;       // exit status, or -1 when ended by a signal
    int signal = 0;        // the ending signal, if any
    std::string output;    // standard output
};

struct ProgramOptions {
    std::filesystem::path workingDirectory = ".";
    std::optional<std::uint64_t> fileSizeLimit{};  // RLIMIT_FSIZE, to make writes fail
    bool fileSizeSignal = false;                 // with the limit: SIGXFSZ left at its default
    bool consoleClosed = false;                  // standard output a pipe that nobody reads
    std::optional<unsigned> timeLimitSeconds{};   // then SIGALRM ends the program: a hang shows
    std::optional<std::chrono::microseconds> killAfter{};  // then SIGKILL ends it, as a crash would
    std::optional<std::uint64_t> addressSpaceLimit{};      // RLIMIT_AS, as `prlimit --as` sets it
    std::optional<uid_t> user{};                           // run as this user, in its group alone
    bool errorsDiscarded = false;                          // standard error to /dev/null
    // Every change of a file's mode fails with this errno, as on a file system that has no modes
    // (FAT) or refuses to set them.
    std::optional<int> modeChangeRefused{};
};

ProgramResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                         const ProgramOptions& options = {});

// A fresh directory removed with everything in it at the end of the test.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    std::vector<std::uint8_t> read(const std::string& name) const;
    // The names of the entries, sorted, hidden ones included.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// Each entry of a directory with its length and a digest of its bytes (FNV-1a), or where a
// symbolic link leads, or that it is something else: enough to see any change, and short enough
// to print when one shows.
using Snapshot = std::map<std::string, std::string>;

std::string digest(const std::vector<std::uint8_t>& bytes);
Snapshot snapshot(const TemporaryDirectory& directory);

}  // namespace kavrilo
