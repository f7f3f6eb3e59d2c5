/*
 * Serves positioned reads from a byte vector or an open file. Neither source keeps a read
 * position, so reads may come in any order. The file's size and identity are taken once, at
 * opening.
 */
#include "bmp/byte_source.h"

#include "app/fatal.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::size_t MemorySource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    // Must precede the subtraction, which would wrap around: of 10 bytes, offset 8 leaves 2, but
    // offset 12 a huge count.
    if (offset >= bytes_.size()) {
        return 0;
    }
    const auto available = static_cast<std::size_t>(bytes_.size() - offset);
    const std::size_t count = std::min(available, destination.size());
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, destination.begin());
    return count;
}

FileSource::FileSource(const std::string& path)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer, possibly for ever, before the
    // test below could refuse it. On a regular file, the only kind accepted, the flag changes
    // nothing.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    // Examines the descriptor, not the path, so the file tested is the one read later.
    if (descriptor_ < 0 || ::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        fatal(Message::FileReadError);
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    device_ = static_cast<std::uint64_t>(status.st_dev);
    inode_ = static_cast<std::uint64_t>(status.st_ino);
}

FileSource::~FileSource()
{
    ::close(descriptor_);
}

bool FileSource::isSameFileAs(const std::string& path) const
{
    struct stat other {};
    // A name that stat cannot resolve, such as one not yet existing, counts as a different file.
    return ::stat(path.c_str(), &other) == 0 && static_cast<std::uint64_t>(other.st_dev) == device_ &&
           static_cast<std::uint64_t>(other.st_ino) == inode_;
}

std::size_t FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> destination)
{
    std::size_t done = 0;
    while (done < destination.size()) {
        // One call may deliver less than asked: after 3 of 10 bytes, the next asks for 7 at offset
        // + 3.
        const ssize_t got = ::pread(descriptor_, destination.data() + done, destination.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}
