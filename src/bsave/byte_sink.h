// The seam through which the screen file is written: to the safe output file, or to memory for
// the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Ends the run with "File write error." when the bytes cannot be written.
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
};

class MemorySink : public ByteSink {
public:
    void write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};
