// The seam through which the picture is read: positioned reads from a file or from memory,
// so the reader and the whole conversion can run without a disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ByteSource {
public:
    virtual ~ByteSource() = default;

    virtual std::uint64_t size() const = 0;

    // Copies up to destination.size() bytes starting at offset; returns how many arrived
    // (fewer at the end of the data or on a read error).
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;

private:
    std::vector<std::uint8_t> bytes_;
};

// A regular file opened for reading; ends the run with "File read error." when it cannot be
// opened or is not a regular file.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override;

    // Whether the name refers to this very file, by device and inode, so that two spellings of
    // one path, and hard links, are caught too.
    bool isSameFileAs(const std::string& path) const;

private:
    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
};
