#include "io/safe_output_file.h"

#include "io/file_name.h"
#include "io/interrupt_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kavrilo {

namespace {

// As many symbolic links as the kernel itself follows in one path before giving up (ELOOP).
constexpr int MAX_LINKS_FOLLOWED = 40;

// A temporary name is this prefix and six random letters and digits; a name that is taken is
// drawn again, up to this many times.
constexpr std::string_view TEMPORARY_PREFIX = ".kavrilo-";
constexpr int TEMPORARY_NAME_DRAWS = 100;

// The names by which Linux shows a process its own standard output.
constexpr std::string_view STANDARD_OUTPUT_NAMES[] = {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"};

bool namesStandardOutput(const std::string& path)
{
    return std::find(std::begin(STANDARD_OUTPUT_NAMES), std::end(STANDARD_OUTPUT_NAMES), path) !=
           std::end(STANDARD_OUTPUT_NAMES);
}

// A file system without permission bits, or one that keeps them fixed (FAT, some FUSE ones),
// refuses to set them; that is a mode not kept, as cp then keeps none, not a failed write.
bool modesRefusedByFileSystem(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// A file descriptor, closed at the end of its scope unless released.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }

    bool valid() const { return descriptor_ >= 0; }
    int get() const { return descriptor_; }
    int release() { return std::exchange(descriptor_, -1); }

private:
    int descriptor_;
};

// A name in an open directory.
struct Location {
    Descriptor directory;
    std::string name;
};

// The directory part of a path ("." when it has none), opened only as the base of later calls.
Descriptor openDirectoryOf(int base, const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return Descriptor(::openat(base, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The directory and name of the file that a path leads to through its symbolic links; that file
// need not exist. Each link is read relative to its own directory, so no path grows longer than
// the ones given.
std::optional<Location> locate(const std::string& path)
{
    Location location{openDirectoryOf(AT_FDCWD, path), std::string(lastComponent(path))};
    for (int followed = 0; followed <= MAX_LINKS_FOLLOWED; ++followed) {
        if (!location.directory.valid() || !namesAFile(location.name)) {
            return std::nullopt;
        }
        struct stat status {};
        if (::fstatat(location.directory.get(), location.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                return std::nullopt;
            }
            return location;
        }
        if (!S_ISLNK(status.st_mode)) {
            return location;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlinkat(location.directory.get(), location.name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) == target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<std::size_t>(length));
        Descriptor directory = openDirectoryOf(location.directory.get(), target);
        location = Location{std::move(directory), std::string(lastComponent(target))};
    }
    return std::nullopt;
}

std::string randomTemporaryName()
{
    static constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint8_t random[6]{};
    // Should the kernel give no random bytes, the names repeat and O_EXCL or link() refuses them.
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return std::string(TEMPORARY_PREFIX) + "000000";
    }
    std::string name(TEMPORARY_PREFIX);
    for (const std::uint8_t byte : random) {
        name += LETTERS[byte % LETTERS.size()];
    }
    return name;
}

// Draws names until `make` succeeds with one, which is returned, or fails otherwise than for a
// name that is taken; empty then.
template <typename Make>
std::string madeUnderFreshName(const Make& make)
{
    for (int draw = 0; draw < TEMPORARY_NAME_DRAWS; ++draw) {
        std::string name = randomTemporaryName();
        if (make(name.c_str())) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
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

// Up to destination.size() bytes from the start of the file; how many arrived, or none when it
// cannot be read.
std::optional<std::size_t> readStart(int directory, const std::string& name, std::span<std::uint8_t> destination)
{
    const Descriptor file(::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        return std::nullopt;
    }
    std::size_t done = 0;
    while (done < destination.size()) {
        const ssize_t got =
            ::pread(file.get(), destination.data() + done, destination.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::unique_ptr<SafeOutputFile> SafeOutputFile::create(const std::string& targetPath, Temporary temporary)
{
    prepareInterruptCleanup();
    auto output = std::unique_ptr<SafeOutputFile>(new SafeOutputFile());

    // Written with write(2) on a copy of the descriptor, which shares its offset and its
    // O_APPEND: following the name would reach the file, which would then be replaced whole.
    if (namesStandardOutput(targetPath)) {
        output->way_ = Way::InPlace;
        output->descriptor_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (output->descriptor_ < 0) {
            return nullptr;
        }
        return output;
    }

    struct stat followed {};
    const bool exists = ::stat(targetPath.c_str(), &followed) == 0;
    if (exists && !S_ISREG(followed.st_mode)) {
        if (S_ISDIR(followed.st_mode)) {
            return nullptr;
        }
        // Opened through the name itself: /dev/stdout leads through /proc/self/fd to a pipe or a
        // terminal, which no name in a directory stands for.
        output->way_ = Way::InPlace;
        output->descriptor_ = ::open(targetPath.c_str(), O_WRONLY | O_CLOEXEC);
        if (output->descriptor_ < 0) {
            return nullptr;
        }
        return output;
    }

    std::optional<Location> location = locate(targetPath);
    if (!location) {
        return nullptr;
    }
    output->directory_ = location->directory.release();
    output->name_ = std::move(location->name);

    Descriptor writable;
    struct stat existing {};
    const bool found = ::fstatat(output->directory_, output->name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found && errno != ENOENT) {
        return nullptr;
    }
    // The links must have led to the file that the name itself reaches, or to none where it
    // reaches none; one in /proc/self/fd to a deleted file leads nowhere that could be written.
    const bool sameFile = found && S_ISREG(existing.st_mode) && existing.st_dev == followed.st_dev &&
                          existing.st_ino == followed.st_ino;
    if (found != exists || (found && !sameFile)) {
        return nullptr;
    }
    if (found) {
        constexpr int FLAGS = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        writable = Descriptor(::openat(output->directory_, output->name_.c_str(), FLAGS));
        const std::optional<std::size_t> startSize = readStart(output->directory_, output->name_, output->start_);
        if (!writable.valid() || !startSize) {
            return nullptr;
        }
        output->startSize_ = *startSize;
        output->replacedSize_ = existing.st_size;
        output->replacesFile_ = true;
        output->mode_ = existing.st_mode & 07777;
        output->owner_ = existing.st_uid;
        output->group_ = existing.st_gid;
    }

    if (temporary == Temporary::Unnamed) {
        output->descriptor_ = ::openat(output->directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    }
    if (output->descriptor_ < 0) {
        SafeOutputFile& named = *output;
        output->temporaryName_ = madeUnderFreshName([&named](const char* name) {
            named.descriptor_ = ::openat(named.directory_, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            return named.descriptor_ >= 0;
        });
        if (!output->temporaryName_.empty()) {
            removeOnInterrupt(output->directory_, output->temporaryName_.c_str());
        }
    }
    if (output->descriptor_ < 0) {
        if (!writable.valid()) {
            return nullptr;
        }
        output->way_ = Way::InPlace;
        output->descriptor_ = writable.release();
    }
    return output;
}

std::optional<std::vector<std::uint8_t>> SafeOutputFile::replacedBytes(std::size_t limit) const
{
    if (!replacesFile_ || startSize_ == 0) {
        return std::vector<std::uint8_t>{};
    }
    if (static_cast<std::uint64_t>(replacedSize_) > limit) {
        return std::nullopt;
    }
    // One byte more than its size, so that a file grown since it was looked at is not taken whole.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(replacedSize_) + 1);
    const std::optional<std::size_t> size = readStart(directory_, name_, bytes);
    if (!size || *size > limit) {
        return std::nullopt;
    }
    bytes.resize(*size);
    return bytes;
}

bool SafeOutputFile::writesAsAStream(const std::string& targetPath)
{
    struct stat target {};
    return namesStandardOutput(targetPath) || (::stat(targetPath.c_str(), &target) == 0 && !S_ISREG(target.st_mode));
}

SafeOutputFile::~SafeOutputFile()
{
    discard();
    if (directory_ >= 0) {
        ::close(directory_);
    }
}

bool SafeOutputFile::commit(std::span<const std::uint8_t> bytes)
{
    const bool done = way_ == Way::InPlace ? writeInPlace(bytes) : writeTemporary(bytes) && giveName();
    if (!done) {
        discard();
    }
    return done;
}

bool SafeOutputFile::commitBoth(SafeOutputFile& first, std::span<const std::uint8_t> firstBytes,
                                SafeOutputFile& second, std::span<const std::uint8_t> secondBytes)
{
    // A file written in place cannot be taken back, and two names that lead to one file would
    // leave only the second's bytes.
    const bool done = first.way_ == Way::Replace && second.way_ == Way::Replace && !first.isSameTargetAs(second) &&
                      first.writeTemporary(firstBytes) && second.writeTemporary(secondBytes) &&
                      nameBoth(first, second);
    if (!done) {
        first.discard();
        second.discard();
    }
    return done;
}

bool SafeOutputFile::nameBoth(SafeOutputFile& first, SafeOutputFile& second)
{
    // From before either is named until both are, a stop removes both names: what they held
    // before was this program's own (the caller made sure of it), and half a pair is no use.
    removeOnInterrupt(first.directory_, first.name_.c_str());
    removeOnInterrupt(second.directory_, second.name_.c_str());
    const bool firstNamed = first.giveName();
    const bool named = firstNamed && second.giveName();
    if (firstNamed && !named) {
        ::unlinkat(first.directory_, first.name_.c_str(), 0);
    }
    forgetTemporaryFile(second.name_.c_str());
    forgetTemporaryFile(first.name_.c_str());
    return named;
}

bool SafeOutputFile::isSameTargetAs(const SafeOutputFile& other) const
{
    struct stat mine {};
    struct stat theirs {};
    return name_ == other.name_ && ::fstat(directory_, &mine) == 0 && ::fstat(other.directory_, &theirs) == 0 &&
           mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool SafeOutputFile::writeTemporary(std::span<const std::uint8_t> bytes)
{
    return writeAll(descriptor_, bytes) && (!replacesFile_ || keepOwnerAndMode());
}

bool SafeOutputFile::giveName()
{
    if (temporaryName_.empty()) {
        // Unnamed: straight under the target's name when there is no file to replace.
        if (!replacesFile_) {
            if (linkUnnamedFile(name_.c_str())) {
                if (closeDescriptor()) {
                    return true;
                }
                ::unlinkat(directory_, name_.c_str(), 0);
                return false;
            }
            if (errno != EEXIST) {
                return false;
            }
            // A file of that name appeared meanwhile: it is replaced as any other.
        }
        temporaryName_ = madeUnderFreshName([this](const char* name) { return linkUnnamedFile(name); });
        if (temporaryName_.empty()) {
            return false;
        }
        removeOnInterrupt(directory_, temporaryName_.c_str());
    }
    if (!closeDescriptor() || ::renameat(directory_, temporaryName_.c_str(), directory_, name_.c_str()) != 0) {
        return false;
    }
    forgetTemporaryFile(temporaryName_.c_str());
    temporaryName_.clear();
    return true;
}

bool SafeOutputFile::writeInPlace(std::span<const std::uint8_t> bytes)
{
    // A regular file is written over from its start and only then cut to the new length, so
    // that a disk too full for more blocks can still take the bytes that fit in the old ones.
    const bool written = writeAll(descriptor_, bytes) &&
                         (!replacesFile_ || ::ftruncate(descriptor_, static_cast<off_t>(bytes.size())) == 0);
    return closeDescriptor() && written;
}

bool SafeOutputFile::linkUnnamedFile(const char* name) const
{
    // Through its entry in /proc/self/fd, which needs no privilege; AT_EMPTY_PATH, the way left
    // where /proc is missing, needs CAP_DAC_READ_SEARCH.
    const std::string entry = "/proc/self/fd/" + std::to_string(descriptor_);
    if (::linkat(AT_FDCWD, entry.c_str(), directory_, name, AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    return errno == ENOENT && ::linkat(descriptor_, "", directory_, name, AT_EMPTY_PATH) == 0;
}

bool SafeOutputFile::keepOwnerAndMode() const
{
    // Only a privileged process may give a file away, but any may give it a group that it is in;
    // the permission bits come last, since a change of owner clears the set-user-ID bits.
    if (::fchown(descriptor_, owner_, group_) != 0 && ::fchown(descriptor_, static_cast<uid_t>(-1), group_) != 0) {
        // The file stays the user's, in the user's group.
    }
    return ::fchmod(descriptor_, mode_) == 0 || modesRefusedByFileSystem(errno);
}

bool SafeOutputFile::closeDescriptor()
{
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    return closed;
}

void SafeOutputFile::discard()
{
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporaryName_.empty()) {
        forgetTemporaryFile(temporaryName_.c_str());
        ::unlinkat(directory_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
}

}  // namespace kavrilo
