// The seam through which a file is read: positioned reads from a file or from memory, so the
// readers and the whole conversion can run without a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kavrilo {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t size() const = 0;

    // Copies up to destination.size() bytes starting at offset; returns how many arrived
    // (fewer at the end of the data or on a read error).
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) = 0;

    // The source that several threads may read at once, each at its own offsets: this one, when
    // a read leaves nothing behind (a file's positioned reads, memory); the source below, for one
    // that keeps what it read.
    virtual ByteSource& concurrentSource() { return *this; }
};

// Fills the whole destination from offset on; a source that ends before (a file cut off) or a
// read that fails ends the run with "File read error.".
void readExactly(ByteSource& input, std::uint64_t offset, std::span<std::uint8_t> destination);

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;

private:
    std::vector<std::uint8_t> bytes_;
};

// Bytes that someone else holds for as long as the source is read: one picture held once and read
// by several conversions at the same time.
class BorrowedMemorySource : public ByteSource {
public:
    explicit BorrowedMemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;

private:
    std::span<const std::uint8_t> bytes_;
};

// A regular file opened for reading.
class FileSource : public ByteSource {
public:
    // Null when the file cannot be opened or is not a regular file.
    static std::unique_ptr<FileSource> open(const std::string& path);

    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;

    // Whether the name refers to this very file, by device and inode, so that two spellings of
    // one path, and hard links, are caught too.
    bool isSameFileAs(const std::string& path) const;

private:
    FileSource(int descriptor, std::uint64_t size, std::uint64_t device, std::uint64_t inode)
        : descriptor_(descriptor), size_(size), device_(device), inode_(inode)
    {
    }

    int descriptor_;
    std::uint64_t size_;
    std::uint64_t device_;
    std::uint64_t inode_;
};

}  // namespace kavrilo
