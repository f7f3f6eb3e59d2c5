// Runs a built program in a child process, for the tests that look at what a user sees: the
// console text, the exit status and the files left in a directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

}  // namespace kavrilo
