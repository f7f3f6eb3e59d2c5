#include "io/safe_output_file.h"

#include "io/interrupt_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavrilo {

namespace {

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int descriptor, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<SafeOutputFile> SafeOutputFile::create(std::string targetPath)
{
    struct stat existing {};
    if (::stat(targetPath.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (S_ISDIR(existing.st_mode)) {
            return nullptr;
        }
        const int descriptor = ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return nullptr;
        }
        return std::unique_ptr<SafeOutputFile>(new SafeOutputFile(std::move(targetPath), {}, descriptor));
    }
    std::string pattern = directoryOf(targetPath) + "/.kavrilo-XXXXXX";
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    auto output = std::unique_ptr<SafeOutputFile>(new SafeOutputFile(std::move(targetPath), std::move(pattern), descriptor));
    ::fchmod(descriptor, newFileMode());
    return output;
}

SafeOutputFile::SafeOutputFile(std::string targetPath, std::string temporaryPath, int descriptor)
    : targetPath_(std::move(targetPath)), temporaryPath_(std::move(temporaryPath)), descriptor_(descriptor)
{
    if (!temporaryPath_.empty()) {
        removeOnInterrupt(temporaryPath_.c_str());
    }
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
}

bool SafeOutputFile::commit(std::span<const std::uint8_t> bytes)
{
    const bool written = writeAll(descriptor_, bytes);
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!written || !closed ||
        (!temporaryPath_.empty() && std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)) {
        discard();
        return false;
    }
    forgetTemporaryFile();
    temporaryPath_.clear();
    return true;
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

}  // namespace kavrilo
