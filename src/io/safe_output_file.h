// The output file, written so that a failed or stopped run never leaves a short file behind and
// never destroys the file it would have replaced: the bytes go to a temporary file in the
// target's directory, which is renamed over the target only once everything was written and the
// file closed without error. A target that exists and is not a regular file (a terminal,
// /dev/null, a pipe) is written in place, since it cannot be replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kavrilo {

class SafeOutputFile {
public:
    // Creates the temporary file; null when that is not possible (or the target is a directory).
    static std::unique_ptr<SafeOutputFile> create(std::string targetPath);

    // Removes the temporary file unless commit succeeded.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // Writes the whole file, closes it and renames it over the target; false on any failure,
    // the temporary file then removed.
    [[nodiscard]] bool commit(std::span<const std::uint8_t> bytes);

private:
    SafeOutputFile(std::string targetPath, std::string temporaryPath, int descriptor);
    void discard();

    std::string targetPath_;
    std::string temporaryPath_;  // empty when writing in place
    int descriptor_;
};

}  // namespace kavrilo
