// The output file, written so that a failed or stopped run never leaves a short file behind and
// never destroys the file it would have replaced: the bytes go to a temporary file in the
// target's directory, which is renamed over the target only once everything was written and the
// file closed without error. A target that exists and is not a regular file (a terminal,
// /dev/null, a pipe) is written in place, since it cannot be replaced.
#pragma once

#include "bsave/byte_sink.h"

#include <string>
#include <vector>

class SafeOutputFile : public ByteSink {
public:
    // Creates the temporary file; "File write error." when that is not possible.
    explicit SafeOutputFile(std::string targetPath);
    ~SafeOutputFile() override;
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // The screen file is at most 54,279 bytes, so it is kept whole and written by commit.
    void write(std::span<const std::uint8_t> bytes) override;

    // Writes, closes and renames; "File write error." on any failure, the temporary then removed.
    void commit();

private:
    void discard();

    std::string targetPath_;
    std::string temporaryPath_;  // empty when writing in place
    int descriptor_ = -1;
    std::vector<std::uint8_t> bytes_;
};
