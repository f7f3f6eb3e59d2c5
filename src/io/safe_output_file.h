// The output file, written so that a failed or stopped run never leaves a short file behind and
// never destroys the file it would have replaced, and so that replacing a file keeps what the
// user set on it:
// - The name is followed through symbolic links to the file they lead to: that file is replaced
//   and the links stay links.
// - The bytes go to an unnamed temporary file (O_TMPFILE) in the target's directory, which gets
//   a name only once everything is written: linked under the target's name, or, where a file of
//   that name exists, under a temporary name that is then renamed over it. So a run killed at any
//   moment leaves nothing. Where the file system has no unnamed files, a named temporary file is
//   made at that moment and removed if the run is stopped by a signal.
// - A replaced file keeps its permission bits, and its owner and group where the process may set
//   them; where the file system refuses modes (FAT), it keeps none, as with cp. One that cannot
//   be opened for writing is not replaced, as cp does not.
// - Where no file can be made in the directory but the existing target is writable, the target
//   is written in place. A target that is not a regular file (a terminal, /dev/null, a pipe, a
//   FIFO) is written in place too, since it cannot be replaced.
// - The names of the standard output (/dev/stdout, /dev/fd/1, /proc/self/fd/1) write to
//   descriptor 1 as it stands, at its offset and in its mode: a file that the shell opened there,
//   for appending or after other text, keeps what it holds.
// - Everything is reached relative to the open directory, so a name close to the system's path
//   limit works as well as any other.
// - Two files that belong together (the pages of an interlaced picture) are both written whole
//   before either gets its name, and get their names one after the other while a stop would
//   remove both (commitBoth): the run leaves both or neither.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <sys/types.h>

namespace kavrilo {

class SafeOutputFile {
public:
    // Named temporary files are what a file system without unnamed ones gets; they can be asked
    // for, so that this way is tested on every file system.
    enum class Temporary { Unnamed, Named };

    // Enough of a replaced file's start to tell whether this program wrote it: a screen file by
    // its first byte, a preview by the PNG chunks up to its mark (view/preview_mark.h).
    static constexpr std::size_t START_BYTES = 256;

    // Finds the file that the name leads to and makes its temporary file; null when the name
    // leads to a directory or into a missing one, when an existing file cannot be opened for
    // writing, or for reading (its start is shown before it is replaced), or when nothing can
    // be written there.
    static std::unique_ptr<SafeOutputFile> create(const std::string& targetPath,
                                                  Temporary temporary = Temporary::Unnamed);

    // Whether the name stands for a stream, written as it stands: the standard output by one of
    // its names, or an existing file that is not a regular one (a pipe, a FIFO, a device).
    static bool writesAsAStream(const std::string& targetPath);

    // Removes the temporary file unless commit succeeded.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // The first bytes (up to START_BYTES) of the regular file that commit would replace or write
    // over; empty when there is none (a descriptor, a device), or it is empty.
    std::span<const std::uint8_t> replacedStart() const { return std::span(start_).first(startSize_); }

    // The whole regular file that commit would replace, when it holds at most `limit` bytes; none
    // when it is longer or cannot be read, empty when there is none.
    std::optional<std::vector<std::uint8_t>> replacedBytes(std::size_t limit) const;

    // Writes the whole file and gives it its name; false on any failure, the temporary file then
    // removed and the target as it was (unless it is written in place).
    [[nodiscard]] bool commit(std::span<const std::uint8_t> bytes);

    // Two files that are of use only together, both or neither: each written whole before
    // either gets its name, and the first's name taken back where the second cannot get its own;
    // a stop from then until both are named removes both. False, both temporary files removed
    // and nothing named, also where either would be written in place or both lead to one file.
    [[nodiscard]] static bool commitBoth(SafeOutputFile& first, std::span<const std::uint8_t> firstBytes,
                                         SafeOutputFile& second, std::span<const std::uint8_t> secondBytes);

private:
    enum class Way { Replace, InPlace };

    SafeOutputFile() = default;
    bool writeTemporary(std::span<const std::uint8_t> bytes);
    bool giveName();
    static bool nameBoth(SafeOutputFile& first, SafeOutputFile& second);
    bool isSameTargetAs(const SafeOutputFile& other) const;
    bool writeInPlace(std::span<const std::uint8_t> bytes);
    bool linkUnnamedFile(const char* name) const;
    bool keepOwnerAndMode() const;
    bool closeDescriptor();
    void discard();

    Way way_ = Way::Replace;
    int directory_ = -1;            // the target's directory
    std::string name_;              // the target's name in it
    int descriptor_ = -1;           // the temporary file, or the target written in place
    std::string temporaryName_;     // a named temporary file, while it exists
    bool replacesFile_ = false;     // a regular file of that name exists
    mode_t mode_ = 0;               // its permission bits, owner and group
    uid_t owner_ = 0;
    gid_t group_ = 0;
    std::array<std::uint8_t, START_BYTES> start_{};
    std::size_t startSize_ = 0;
    off_t replacedSize_ = 0;
};

}  // namespace kavrilo
