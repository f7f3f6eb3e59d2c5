/*
 * Positioned reads from memory and from regular files, where the end of the data shows as a short
 * count rather than a failure. Both memory sources share one bounded copy, while the file source
 * loops over pread, which leaves the descriptor's own position alone, so no read depends on the
 * one before. readExactly sits on top of them and turns a short count into a failed run.
 */
#include "io/byte_source.h"

#include "core/failure.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kavrilo {

void readExactly(ByteSource& input, std::uint64_t offset, std::span<std::uint8_t> destination)
{
    if (input.readAt(offset, destination) != destination.size()) {
        fail(Message::FileReadError);
    }
}

namespace {

std::size_t readFromMemory(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::span<std::uint8_t> destination)
{
    // Tested before the subtraction below, which would wrap round for an offset past the end. With
    // 10 bytes, offset 8 and room for 4, available is 2 and 2 bytes are copied.
    if (offset >= bytes.size()) {
        return 0;
    }
    const auto available = static_cast<std::size_t>(bytes.size() - offset);
    const std::size_t count = std::min(available, destination.size());
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, destination.begin());
    return count;
}

}  // namespace

std::size_t MemorySource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    return readFromMemory(bytes_, offset, destination);
}

std::size_t BorrowedMemorySource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    return readFromMemory(bytes_, offset, destination);
}

std::unique_ptr<FileSource> FileSource::open(const std::string& path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, possibly for ever, before the
    // test below could refuse it. On a regular file, the only kind accepted, the flag changes
    // nothing.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return nullptr;
    }
    // The object now owns the descriptor, which its destructor closes; the size stays the one seen
    // here, even if the file grows later.
    return std::unique_ptr<FileSource>(new FileSource(descriptor, static_cast<std::uint64_t>(status.st_size),
                                                      static_cast<std::uint64_t>(status.st_dev),
                                                      static_cast<std::uint64_t>(status.st_ino)));
}

FileSource::~FileSource()
{
    ::close(descriptor_);
}

bool FileSource::isSameFileAs(const std::string& path) const
{
    struct stat other {};
    return ::stat(path.c_str(), &other) == 0 && static_cast<std::uint64_t>(other.st_dev) == device_ &&
           static_cast<std::uint64_t>(other.st_ino) == inode_;
}

std::size_t FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    std::size_t done = 0;
    while (done < destination.size()) {
        const ssize_t got = ::pread(descriptor_, destination.data() + done, destination.size() - done,
                                    static_cast<off_t>(offset + done));
        // A signal that came before any byte arrived is no error, so the same read is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the file and a negative count an error; both return what has arrived
        // so far.
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace kavrilo
