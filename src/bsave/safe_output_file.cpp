/*
 * Collects the output in memory and puts it on disk in one go. The constructor opens the
 * descriptor, write appends to the buffer, and commit writes, closes and renames; without a commit
 * the destructor drops the temporary file. A descriptor_ of -1 means that nothing is open.
 */
#include "bsave/safe_output_file.h"

#include "app/fatal.h"
#include "app/settings.h"
#include "bsave/bsave_header.h"
#include "bsave/interrupt_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directoryOf(const std::string& path)
{
    // out/a.sc8 gives out, a.sc8 gives the current directory and /a.sc8 the root.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int descriptor, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as a failure too, since retrying it could loop without end.
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// The permissions a newly created file gets from the user's umask.
mode_t newFileMode()
{
    // umask reports the old mask by setting a new one, so the old one is put back at once. A mask
    // of 022 gives mode 0644, where mkostemp alone would leave the file to its owner.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

SafeOutputFile::SafeOutputFile(std::string targetPath) : targetPath_(std::move(targetPath))
{
    bytes_.reserve(BSAVE_HEADER_BYTES + std::size_t{LINE_BYTES} * SCREEN_LINES);
    struct stat existing {};
    if (::stat(targetPath_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            fatal(Message::FileWriteError);
        }
        descriptor_ = ::open(targetPath_.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
        std::string pattern = directoryOf(targetPath_) + "/.kavrilo-XXXXXX";
        descriptor_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor_ >= 0) {
            temporaryPath_ = std::move(pattern);
            removeOnInterrupt(temporaryPath_.c_str());
            ::fchmod(descriptor_, newFileMode());
        }
    }
    if (descriptor_ < 0) {
        fatal(Message::FileWriteError);
    }
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

void SafeOutputFile::write(std::span<const std::uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void SafeOutputFile::commit()
{
    const bool written = writeAll(descriptor_, bytes_);
    const bool closed = ::close(descriptor_) == 0;
    // The descriptor is closed even after a failed write; -1 keeps discard from closing it again.
    descriptor_ = -1;
    if (!written || !closed ||
        (!temporaryPath_.empty() && std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)) {
        discard();
        fatal(Message::FileWriteError);
    }
    // The signal handler holds a pointer into temporaryPath_, so it has to let go before the
    // string is cleared.
    forgetTemporaryFile();
    temporaryPath_.clear();
}

void SafeOutputFile::discard()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryPath_.empty()) {
        forgetTemporaryFile();
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}
